// A ".panel" file opened as a user opens it: read, and when it is a panel,
// built with its modulators and widgets, then closed.
#include "TreskFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    TreskFuzz::openAndClose (TreskFuzz::scratchFile (data, size, "panel"));
    return 0;
}
