/*
 * Finds a zdsp module by its numeric id and gives back a factory for it, with the limits its
 * memory is laid out for. A fixed table holds the modules' C functions. The first lookup makes an
 * instance of each entry to ask for its id, and keeps the resulting map for later lookups. Whether
 * the caller passes static parameters, and whether the module can take them, then decides between
 * the built-in and the static init. The list of parameter blobs is separate and plays no part in
 * the lookup.
 */
#include "fuzz/support/Modules.h"

#include "zdsp/modules/agc/agc.h"
#include "zdsp/modules/brontaeq/brontaeq.h"
#include "zdsp/modules/bv3/bv3.h"
#include "zdsp/modules/bvlimiter/bvlimiter.h"
#include "zdsp/modules/eq/eq.h"
#include "zdsp/modules/lr/lr.h"
#include "zdsp/modules/monofader/monofader.h"
#include "zdsp/modules/noise/noise.h"
#include "zdsp/modules/peaklimiter/peaklimiter.h"
#include "zdsp/modules/safelimiter/safelimiter.h"
#include "zdsp/modules/sfx/sfx.h"
#include "zdsp/modules/sonvale/sonvale.h"
#include "zdsp/modules/virtualbass3/virtualbass3.h"
#include "zdsp/modules/wyndolar/wyndolar.h"
#include "zdsp/modules/xdlimiter/xdlimiter.h"

#include <algorithm>
#include <map>

namespace zelvo::fuzz {
namespace {

using Common = zdsp_static_parameters_common;

// The first two functions serve the built-in init and are required. The others default to null, so
// a table entry may stop after two or three functions.
struct Module {
    std::uint32_t (*memorySize)();
    zdsp_status (*init)(void*);
    /// Null for a module that has none.
    zdsp_status (*staticInit)(void*, const Common*, const void*, std::uint32_t) = nullptr;
    /// Null when the static init takes the built-in size.
    std::uint32_t (*staticMemorySize)(const Common*, const void*, std::uint32_t) = nullptr;
};

// Entries carry no ids, since modulesById asks the modules themselves. An entry of two functions,
// such as bv3, has the built-in init alone; one of three, such as lr, has a static init that runs
// in the built-in size.
constexpr Module kModules[] = {
    {zdsp_agc_get_builtin_memory_size, zdsp_agc_init_builtin, zdsp_agc_init, zdsp_agc_get_memory_size},
    {zdsp_brontaeq_get_memory_size, zdsp_brontaeq_init, zdsp_brontaeq_init_static,
     zdsp_brontaeq_get_memory_size_static},
    {zdsp_bv3_get_memory_size, zdsp_bv3_init},
    {zdsp_bvlimiter_get_memory_size, zdsp_bvlimiter_init, zdsp_bvlimiter_init_static},
    {zdsp_eq_get_memory_size, zdsp_eq_init, zdsp_eq_init_static, zdsp_eq_get_memory_size_static},
    {zdsp_lr_get_memory_size, zdsp_lr_init, zdsp_lr_init_static},
    {zdsp_monofader_get_memory_size, zdsp_monofader_init, zdsp_monofader_init_static},
    {zdsp_noise_get_memory_size, zdsp_noise_init},
    {zdsp_peaklimiter_get_memory_size, zdsp_peaklimiter_init, zdsp_peaklimiter_init_static,
     zdsp_peaklimiter_get_memory_size_static},
    {zdsp_safelimiter_get_memory_size, zdsp_safelimiter_init, zdsp_safelimiter_init_static,
     zdsp_safelimiter_get_memory_size_static},
    {zdsp_sfx_get_memory_size, zdsp_sfx_init, zdsp_sfx_init_static, zdsp_sfx_get_memory_size_static},
    {zdsp_sonvale_get_memory_size, zdsp_sonvale_init, zdsp_sonvale_init_static,
     zdsp_sonvale_get_memory_size_static},
    {zdsp_virtualbass3_get_memory_size, zdsp_virtualbass3_init},
    {zdsp_wyndolar_get_memory_size, zdsp_wyndolar_init},
    {zdsp_xdlimiter_get_memory_size, zdsp_xdlimiter_init, zdsp_xdlimiter_init_static,
     zdsp_xdlimiter_get_memory_size_static}};

/// No two modules share a blob id, so one list serves them all.
constexpr std::int32_t kParameterBlobs[] = {zdsp::agc::k_state_blob,
                                            zdsp::brontaeq::k_state_blob,
                                            zdsp::bv3::k_state_blob,
                                            zdsp::bvlimiter::k_state_blob,
                                            zdsp::eq::k_gains_blob,
                                            zdsp::lr::k_mode_blob,
                                            zdsp::lr::k_fade_time_blob,
                                            zdsp::lr::k_settings_blob,
                                            zdsp::monofader::k_state_blob,
                                            zdsp::peaklimiter::k_state_blob,
                                            zdsp::safelimiter::k_state_blob,
                                            zdsp::sonvale::k_bypass_gain_blob,
                                            zdsp::sonvale::k_bypass_gain_db_blob,
                                            zdsp::virtualbass3::k_state_blob,
                                            zdsp::wyndolar::k_state_blob,
                                            zdsp::xdlimiter::k_state_blob};

std::map<int, Module> modulesById() {
    std::map<int, Module> modules;
    // The id comes from the ops of a live instance, a temporary that ends with this statement.
    // Were two modules to give the same id, the later entry would replace the earlier one.
    for (const Module& module : kModules)
        modules[zdsp::ModuleInstance({module.memorySize, module.init}).ops().get_module_id()] = module;
    return modules;
}

} // namespace

bool isParameterBlob(int blobId) {
    // An id that is not listed gives false, so a new parameter blob counts only once it is added
    // to the list.
    return std::ranges::find(kParameterBlobs, blobId) != std::end(kParameterBlobs);
}

std::optional<FoundModule> findModule(int moduleId, const Common* common, std::string_view blob) {
    static const std::map<int, Module> modules = modulesById();
    if (!modules.contains(moduleId))
        return std::nullopt;
    const Module& module = modules.at(moduleId);
    // A module without a static init ignores `common` and `blob`, so callers must go by the
    // `limits` they get back, not by those they asked for.
    if (common == nullptr || module.staticInit == nullptr)
        return FoundModule{{module.memorySize, module.init}, zdsp::k_builtin_static_parameters};

    // Accepts the arguments of a static size function and drops them when the module has none, so
    // one factory form serves both kinds. It holds its own copy of the table entry.
    const auto memorySize = [module](auto... arguments) {
        return module.staticMemorySize != nullptr ? module.staticMemorySize(arguments...)
                                                  : module.memorySize();
    };
    return FoundModule{
        {memorySize, module.staticInit, *common, blob.data(), static_cast<std::uint32_t>(blob.size())},
        *common};
}

} // namespace zelvo::fuzz
