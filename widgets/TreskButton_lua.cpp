// The button as scripts see it (class "TreskToggleButton").

#include "widgets/TreskButton.h"
#include "widgets/TreskButtonBindings.h"

void TreskButton::wrapForLua (lua_State* L)
{
    treskWrapButtonForLua<TreskButton> (L);
}
