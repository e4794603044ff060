// The image button as scripts see it (class "TreskToggleButton", the last
// registration under that name, so the global's).

#include "widgets/TreskImageButton.h"
#include "widgets/TreskButtonBindings.h"

void TreskImageButton::wrapForLua (lua_State* L)
{
    treskWrapButtonForLua<TreskImageButton> (L);
}
