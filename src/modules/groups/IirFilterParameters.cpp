#include "modules/groups/IirFilterParameters.h"

namespace zdsp {

void IirFilterParameters::declareParams() {
    // The range ends one past the last type, which designs nothing. Normalised values depend on that.
    addIntParam(kType, "type", record_.type, 0, zdsp_iir_filter_parameters_dtype_count);
    addFloatParam(kFrequency, "fchz", record_.fchz, 10.0f, 20000.0f);
    addFloatParam(kGain, "gaindb", record_.gaindb, -25.0f, 25.0f);
    addFloatParam(kQ, "q", record_.q, 0.1f, 30.0f);
    addIntParam(kOrder, "order", record_.order, 2, 8);
    addBoolParam(kEnabled, "enabled", record_.enabled);
}

} // namespace zdsp
