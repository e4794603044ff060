// A ".panel" file whose scripts run as it opens, as a user opens it: read,
// built with its modulators and widgets, its load methods run, then closed.
#include "TreskFuzzSupport.h"

#include "foundation/TreskIds.h"
#include "manager/TreskManager.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& settings = TreskFuzz::manager().getManagerTree();
    settings.setProperty (TreskIds::treskLuaDisabled, false, nullptr);
    TreskFuzz::openAndClose (TreskFuzz::scratchFile (data, size, "panel"));
    settings.setProperty (TreskIds::treskLuaDisabled, true, nullptr);
    return 0;
}
