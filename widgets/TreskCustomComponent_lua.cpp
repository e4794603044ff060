// Drag-and-drop details and the custom component as scripts see them.

#include "widgets/TreskCustomComponent.h"
#include "widgets/DragAndDropSourceDetails.h"

#include <luabind/luabind.hpp>

// Registers both classes in the state's global scope, since module is given no name. Scripts can
// build the details in three ways; the component class adds no method here and has TreskComponent
// as its base.
void TreskCustomComponent::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using TreskLuaBind::bindable;

    // Commas join the registrations into one list, so a class added later needs one before it.
    module (L)
    [
        class_<DragAndDropSourceDetails> ("DragAndDropSourceDetails")
            .def (constructor<>())
            .def (constructor<const juce::String&, juce::Component*, int, int>())
            .def (constructor<const juce::String&, const juce::Image&, int, int>())
            .def ("getDescription", &DragAndDropSourceDetails::getDescription)
            .def ("getSourceComponent", &DragAndDropSourceDetails::getSourceComponent)
            .def ("getLocalPositionX", bindable (&DragAndDropSourceDetails::getLocalPositionX))
            .def ("getLocalPositionY", bindable (&DragAndDropSourceDetails::getLocalPositionY)),

        class_<TreskCustomComponent, TreskComponent> ("TreskCustomComponent")
    ];
}
