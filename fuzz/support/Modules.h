/// Every zdsp module, and the form of the module fuzzer's input: a bundle whose head is the static blob, and
/// whose items are calls. An item's name is a letter and decimal arguments, its content a blob or a float.
#pragma once

#include "modules/base/ModuleInstance.h"

#include <optional>
#include <string_view>

namespace zelvo::fuzz {

enum class Call : char {
    build = 'M',    ///< The first item: module id. Inputs, outputs and frames follow for a static init.
    prepare = 'P',  ///< Inputs, outputs, sample rate, frames.
    process = 'A',  ///< Frames.
    setParam = 'S', ///< Blob id.
    getParam = 'G', ///< Blob id, capacity.
    setFloat = 'F', ///< Address.
    reset = 'R'
};

struct FoundModule {
    zdsp::ModuleFactory factory;
    /// What its memory is laid out for.
    zdsp_static_parameters_common limits;
};

/// Whether a module's blob of this id holds parameters, which only our processors set, from their own ranges:
/// a state record or a gain. Switches, filters and the rest may come from files.
bool isParameterBlob(int blobId);

/// Empty for an id that no module has. Without `common`, the built-in init; `blob` must outlast the result.
std::optional<FoundModule> findModule(int moduleId, const zdsp_static_parameters_common* common,
                                      std::string_view blob);

} // namespace zelvo::fuzz
