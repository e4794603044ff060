// XML text from outside (clipboard text, stored states) made into a tree.
#include "TreskFuzzSupport.h"

#include "foundation/TreskUtilities.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    TreskFuzz::manager();
    const auto tree = valueTreeFromXmlString (TreskFuzz::rawText (data, size));
    (void) tree.isValid();
    return 0;
}
