/*
 * Exposes the framework's component base to scripts, together with drop shadows, and adapts the
 * calls that cannot go straight through. A script's call reaches either a bound framework member
 * or a function in scripted, which checks the thread, then tests or converts the arguments, and
 * only then calls the framework. Image memory is judged by one estimate, shared by snapshots, by
 * the request for buffering and by the cache when it paints. Ownership matters where a component
 * is handed over to be deleted or is given a cache.
 */
#include "lua_api/LComponent.h"

#include <luabind/luabind.hpp>
#include <luabind/out_value_policy.hpp>

#include "lua_api/LImage.h"
#include "lua_api/TreskLuaLimits.h"
#include "lua_api/TreskLuaUi.h"
#include "lua_api/TreskScriptClass.h"

namespace
{
    // The top bit, with which a script asks for a semi-transparent window. It is the sign bit of
    // an int, hence the unsigned type.
    constexpr uint32_t scriptSemiTransparent = 0x80000000u;
}

// The check runs as the base constructor's argument, so it comes before any of the component is
// built.
LComponent::LComponent() : juce::Component (TreskLuaUi::checked ({})) {}

LComponent::LComponent (const juce::String& name) : juce::Component (TreskLuaUi::checked (name)) {}

// Estimates the bytes of an image of the given size, at four bytes a pixel. It works in double, so
// large sides cannot overflow as an int product would.
double LComponent::snapshotBytes (double width, double height, double scale) noexcept
{
    // The sign is dropped, or a negative scale would make both sides negative and shrink the
    // estimate to its minimum.
    const auto s = std::abs (scale);
    // Each side counts as at least one pixel. 100 by 50 at scale 2 gives 200 * 100 * 4 = 80000
    // bytes, and an empty area gives 4.
    const auto bytes = juce::jmax (1.0, width * s) * juce::jmax (1.0, height * s) * 4.0;
    return bytes != bytes ? std::numeric_limits<double>::infinity() : bytes;
}

// Translates a script's window style into the framework's. Flags without the script's
// semi-transparent bit come back unchanged.
int LComponent::frameworkStyleFlags (int scriptFlags) noexcept
{
    auto flags = (uint32_t) scriptFlags;

    // The script's bit is taken out and the framework's flag put in, with the other bits left
    // alone: 0x80000004 becomes 4 plus windowIsSemiTransparent.
    if ((flags & scriptSemiTransparent) != 0)
        flags = (flags & ~scriptSemiTransparent) | (uint32_t) juce::ComponentPeer::windowIsSemiTransparent;

    return (int) flags;
}

void LComponent::addToDesktop (int styleFlags)
{
    // The qualified name calls the base's member directly instead of an override. The null means
    // that there is no native window to attach to, so the framework makes one of its own.
    juce::Component::addToDesktop (frameworkStyleFlags (styleFlags), nullptr);
}

namespace { namespace scripted
{
    using juce::Component;
    using TreskLuaUi::requireMessageThread;

    // Takes an LComponent and not the framework's base, because the translation of the style flags
    // is done by that class.
    void addToDesktop (LComponent& c, int flags)         { requireMessageThread(); c.addToDesktop (flags); }

    // An alert window lays its name out as its title, with balanced lines.
    void setName (Component& c, const juce::String& name)
    {
        requireMessageThread();

        // Only alert windows have this limit, and a title of exactly the maximum length still
        // passes. For any other component the cast gives null and the length is not looked at.
        if (dynamic_cast<juce::AlertWindow*> (&c) != nullptr && name.length() > TreskLuaLimits::maxAlertTextLength)
            TreskLuaArgs::outOfRange ("Component:setName", "title length", name.length());

        c.setName (name);
    }

    /** A child the component may hold: not itself, nor one of its parents
        (the framework would recurse for ever through the loop). */
    bool mayHold (const Component& c, const Component* child, const char* member)
    {
        // A null child is no error: the callers then add nothing and return.
        if (child == nullptr)
            return false;

        // isParentOf looks through all levels. If A holds B and B holds C, then adding A to C
        // throws, just as adding C to itself does.
        if (child == &c || child->isParentOf (&c))
            throw TreskLuaArgumentError (std::string ("Component:") + member
                                         + ": a component cannot hold itself or a component that holds it");

        return true;
    }

    // The pointer form only: the reference form ties with it on every object.
    void addChild (Component& c, Component* child, TreskLuaUi::Int z)
    {
        requireMessageThread();
        // Asked before the framework is called, so a refused child leaves both components as they
        // were. The name passed along is the one the script used, for the error text.
        if (mayHold (c, child, "addChildComponent"))
            c.addChildComponent (child, z);
    }

    // Works as addChild does, and the framework also makes the child visible. A z of -1 puts it in
    // front of its siblings, 0 behind them.
    void addVisibleChild (Component& c, Component* child, TreskLuaUi::Int z)
    {
        requireMessageThread();
        if (mayHold (c, child, "addAndMakeVisible"))
            c.addAndMakeVisible (child, z);
    }

    // Takes no z order: the framework sets the id, shows the child and puts it in front. The id is
    // what findChildWithID searches for.
    void addChildAndSetID (Component& c, Component* child, const juce::String& id)
    {
        requireMessageThread();
        if (mayHold (c, child, "addChildAndSetID"))
            c.addChildAndSetID (child, id);
    }

    // Every child belongs to Lua or to an owner of its own.
    void deleteAllChildren (Component& c)                { requireMessageThread(); c.removeAllChildren(); }

    // Maps the script's yes or no onto the framework's focus container types. The framework's
    // third type, keyboardFocusContainer, cannot be chosen from here.
    void setFocusContainer (Component& c, bool container)
    {
        requireMessageThread();
        c.setFocusContainerType (container ? Component::FocusContainerType::focusContainer
                                           : Component::FocusContainerType::none);
    }

    // Keeps the name callable, but makes and returns no traverser.
    void createFocusTraverser (Component&)               { requireMessageThread(); TreskLuaUi::unregisteredClass(); }

    void addMouseListener (Component& c, juce::MouseListener* listener, bool wantsChildEvents)
    {
        requireMessageThread();
        // A null listener is ignored. The framework keeps only the pointer and does not own the
        // listener, which therefore has to be removed before it is deleted.
        if (listener != nullptr)
            c.addMouseListener (listener, wantsChildEvents);
    }

    // Follows the same rules as addMouseListener: null is ignored and ownership stays where it
    // was.
    void addKeyListener (Component& c, juce::KeyListener* listener)
    {
        requireMessageThread();
        if (listener != nullptr)
            c.addKeyListener (listener);
    }

    // The framework deletes a component handed over when it is dismissed;
    // it can only hand over what Lua owns.
    void enterModalState (Component& c, bool takeFocus, juce::ModalComponentManager::Callback* callback,
                          bool deleteWhenDismissed)
    {
        requireMessageThread();
        // The && matters: release is called only if the script asked for deletion, so otherwise
        // Lua keeps its ownership. If release returns false, the framework is told not to delete
        // the component, which would else have two owners. As an argument, release also runs
        // before the modal state begins.
        c.enterModalState (takeFocus, callback, deleteWhenDismissed && TreskLuaUi::release (&c));
    }

    double imageBytes (double width, double height, double scale)  { return LComponent::snapshotBytes (width, height, scale); }

    // luabind fills in the lua_State itself, so a script passes just the area, the clipping choice
    // and the scale.
    juce::Image createComponentSnapshot (Component& c, lua_State* L, juce::Rectangle<int> area, bool clipToBounds,
                                         TreskLuaUi::Float scale)
    {
        requireMessageThread();
        // Measures the area asked for, not the component, so an area larger than the component
        // counts in full even when clipToBounds would cut it down.
        const auto bytes = imageBytes (area.getWidth(), area.getHeight(), (float) scale);
        // Has to come before the snapshot, which allocates the image. The estimate is passed
        // twice: as the amount to check and as the value to report.
        TreskLuaLimits::checkBytes (bytes, "Component:createComponentSnapshot", "area", bytes);
        return LImage::made (L, c.createComponentSnapshot (area, clipToBounds, scale));
    }

    /** The image a buffered component paints from: kept while it holds no
        more than a script's byte limit, else the component paints as if it
        were not buffered (it may grow after it was buffered). */
    class BoundedCache : public juce::CachedComponentImage
    {
    public:
        explicit BoundedCache (Component& c) : owner (c) {}

        // Paints in three stages: make an image of the right size, repaint into it whatever is no
        // longer valid, then draw it to g. When nothing was invalidated, only the last stage does
        // any work. Above the byte limit the component is painted straight to g.
        void paint (juce::Graphics& g) override
        {
            // The image is kept in physical pixels so that it stays sharp on a dense display. The
            // scale is read at each paint, as a window may move between displays.
            const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
            const auto bounds = owner.getLocalBounds();

            // Tested again here because setBufferedToImage measured at scale 1 and at an earlier
            // size. 1000 by 1000 takes 4000000 bytes at scale 1 but 16000000 at scale 2.
            if (imageBytes (bounds.getWidth(), bounds.getHeight(), scale) > (double) TreskLuaLimits::maxBytes())
            {
                // Frees the memory. If the component later fits the limit again, the null image
                // makes the code below build a new one.
                image = {};
                owner.paintEntireComponent (g, true);
                return;
            }

            const auto pixels = bounds * scale;

            // Catches the first paint, a paint after the image was released, and a change of size
            // or scale.
            if (image.isNull() || image.getBounds() != pixels)
            {
                // An opaque component fills its whole area, so its image needs neither an alpha
                // channel nor clearing. A juce::Image needs sides of at least one pixel, hence the
                // jmax.
                image = juce::Image (owner.isOpaque() ? juce::Image::RGB : juce::Image::ARGB,
                                     juce::jmax (1, pixels.getWidth()), juce::jmax (1, pixels.getHeight()), ! owner.isOpaque());
                // The new image holds nothing painted yet, so areas valid in the old one must not
                // be skipped below.
                valid.clear();
            }

            if (! valid.containsRectangle (bounds))
            {
                juce::Graphics ig (image);
                auto& context = ig.getInternalContext();
                // Lets the component paint in its own units. It has to come before the clipping,
                // because valid is held in those units too.
                context.addTransform (juce::AffineTransform::scale (scale));

                // Leaves only the stale parts open to painting. If 10 by 10 units of a fully valid
                // component were invalidated, just that square is cleared and repainted.
                for (auto& r : valid)
                    context.excludeClipRectangle (r);

                // Without this, new translucent drawing would blend with the old pixels. The true
                // replaces them instead of blending, and the clip above keeps the valid areas
                // untouched.
                if (! owner.isOpaque())
                {
                    context.setFill (juce::Colours::transparentBlack);
                    context.fillRect (bounds, true);
                    // Puts back the default black fill, so the component does not start painting
                    // with a transparent one.
                    context.setFill (juce::Colours::black);
                }

                // The true leaves out the component's own alpha, which is applied once when the
                // image is drawn. Applied in both places, an alpha of 0.5 would show as 0.25.
                owner.paintEntireComponent (ig, true);
            }

            valid = bounds;
            // Only the opacity of this colour affects how an image is drawn; the black does not
            // tint it.
            g.setColour (juce::Colours::black.withAlpha (owner.getAlpha()));
            // Scales the physical pixels back to component units: 100 units at scale 1.5 are 150
            // pixels, drawn at 100 / 150. Dividing by the image's real size makes it fill the
            // bounds even where its sides were rounded.
            g.drawImageTransformed (image, juce::AffineTransform::scale ((float) bounds.getWidth() / (float) image.getWidth(),
                                                                         (float) bounds.getHeight() / (float) image.getHeight()));
        }

        // Returning true tells the framework that the window must be repainted as well. The image
        // is kept, as its memory can be used again.
        bool invalidateAll() override                                 { valid.clear(); return true; }
        // Takes only this area out of the valid region, so the next paint redoes no more than
        // that.
        bool invalidate (const juce::Rectangle<int>& area) override   { valid.subtract (area); return true; }
        // Leaves valid as it is: the next paint finds a null image, makes a new one and clears the
        // region then.
        void releaseResources() override                              { image = {}; }

    private:
        // A plain reference suffices, since the component owns its cache and deletes it.
        Component& owner;
        juce::Image image;
        // The parts of image that still show the component correctly, in component units and not
        // in pixels. It means something only together with the current image.
        juce::RectangleList<int> valid;
    };

    void setBufferedToImage (Component& c, bool buffered)
    {
        requireMessageThread();

        if (! buffered)
        {
            // The framework deletes the cache it held, including one set through
            // setCachedComponentImage.
            c.setCachedComponentImage (nullptr);
            return;
        }

        // Measured at scale 1, as the display's scale is known only when painting. The check runs
        // before a cache is attached.
        const auto bytes = imageBytes (c.getWidth(), c.getHeight(), 1.0);
        TreskLuaLimits::checkBytes (bytes, "Component:setBufferedToImage", "area", bytes);

        // A cache already in place stays, so asking twice does not throw a painted image away. The
        // component takes ownership of the new one.
        if (c.getCachedComponentImage() == nullptr)
            c.setCachedComponentImage (new BoundedCache (c));
    }

    // The two references are bound as pure out values: a script passes neither and gets both flags
    // back as results.
    void getInterceptsMouseClicks (const Component& c, bool& self, bool& children)
    {
        requireMessageThread();
        c.getInterceptsMouseClicks (self, children);
    }

    //==========================================================================
    // Sizes, held to what the framework lays out (TreskLuaUi::maxSize).
    using TreskLuaUi::Pixels;

    void setSize (Component& c, Pixels width, Pixels height)
    {
        requireMessageThread();
        TreskLuaUi::setHeldSize (c, width, height);
    }

    // Shares its script name with setBoundsTo; luabind chooses between four numbers and a
    // rectangle by the arguments given.
    void setBounds (Component& c, Pixels x, Pixels y, Pixels width, Pixels height)
    {
        requireMessageThread();
        TreskLuaUi::setHeldBounds (c, { x, y, width, height });
    }

    void setBoundsTo (Component& c, const juce::Rectangle<int>& area)
    {
        requireMessageThread();
        TreskLuaUi::setHeldBounds (c, area);
    }

    void setBoundsRelative (Component& c, const juce::Rectangle<float>& proportions)
    {
        requireMessageThread();
        TreskLuaUi::setHeldBoundsRelative (c, proportions);
    }

    // Gathers the four numbers into a rectangle, so both script forms of setBoundsRelative end in
    // the same helper and keep the same limits.
    void setBoundsRelativeTo (Component& c, TreskLuaUi::Proportion x, TreskLuaUi::Proportion y,
                              TreskLuaUi::Proportion width, TreskLuaUi::Proportion height)
    {
        requireMessageThread();
        TreskLuaUi::setHeldBoundsRelative (c, { x, y, width, height });
    }

    void setBoundsInset (Component& c, const juce::BorderSize<int>& borders)
    {
        requireMessageThread();
        TreskLuaUi::setHeldBoundsInset (c, borders);
    }

    // Fits the component into the area by its present proportions; with onlyReduce it may shrink
    // but not grow.
    void setBoundsToFit (Component& c, const juce::Rectangle<int>& area, juce::Justification justification, bool onlyReduce)
    {
        requireMessageThread();
        TreskLuaUi::setHeldBoundsToFit (c, area, justification, onlyReduce);
    }

    void centreWithSize (Component& c, Pixels width, Pixels height)
    {
        requireMessageThread();
        TreskLuaUi::centreWithHeldSize (c, width, height);
    }

    //==========================================================================
    // What a component without a parent measures on its display (none in a
    // process without one).
    int getParentWidth (const Component& c)                { requireMessageThread(); return TreskLuaUi::parentWidthOf (c); }
    int getParentHeight (const Component& c)               { requireMessageThread(); return TreskLuaUi::parentHeightOf (c); }
    juce::Rectangle<int> getParentMonitorArea (const Component& c) { requireMessageThread(); return TreskLuaUi::displayAreaOf (c); }

    void setCentreRelative (Component& c, TreskLuaUi::Proportion x, TreskLuaUi::Proportion y)
    {
        requireMessageThread();
        // Places the centre, not the corner: in a parent of 800 by 600, proportions of 0.5 and
        // 0.25 put it at (400, 150). The size does not change.
        c.setCentrePosition (juce::roundToInt ((float) TreskLuaUi::parentWidthOf (c) * x),
                             juce::roundToInt ((float) TreskLuaUi::parentHeightOf (c) * y));
    }

    // Index 0 is the modal component in front. The framework returns null for an index past the
    // last one.
    Component* getCurrentlyModalComponent (TreskLuaUi::Int index)
    {
        requireMessageThread();
        return Component::getCurrentlyModalComponent (index);
    }

}}

namespace
{
    /** What the constructor makes: checked for the thread first. */
    struct ScriptDropShadower : juce::DropShadower
    {
        explicit ScriptDropShadower (const juce::DropShadow& shadow) : juce::DropShadower (checkedShadow (shadow)) {}

        // Runs while the base's argument is evaluated, so the thread is checked before the
        // shadower exists. It hands back the same reference without copying the shadow.
        static const juce::DropShadow& checkedShadow (const juce::DropShadow& shadow)
        {
            TreskLuaUi::requireMessageThread();
            return shadow;
        }
    };

    using PointI = juce::Point<int>;
    using RectI = juce::Rectangle<int>;
}

void LComponent::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using C = juce::Component;
    using DS = juce::DropShadow;

    TreskLuaArgs::installErrorHandler();

    // Members are bound on the framework's class, while LComponent is what the constructors make.
    // Where a name appears twice, luabind picks by the arguments: removeChildComponent takes a
    // component, or an index and then returns what it removed. deleteAllChildren only detaches the
    // children, as removeAllChildren does. The members that set sizes go through scripted, so a
    // direct binding of the framework's versions would bypass their limits.
    module (L)
    [
        class_<DS> ("DropShadow")
            .def (constructor<>())
            .def (constructor<juce::Colour, int, PointI>())
            .def ("drawForImage", TRESK_UI (&DS::drawForImage))
            .def ("drawForPath", TRESK_UI (&DS::drawForPath))
            .def ("drawForRectangle", TRESK_UI (&DS::drawForRectangle)),

        TreskScriptHandles::scriptClass<juce::DropShadower, ScriptDropShadower> ("DropShadower")
            .def (constructor<const DS&>())
            .def ("setOwner", TRESK_UI (&juce::DropShadower::setOwner)),

        class_<LComponent> ("LComponent"),

        TreskScriptHandles::scriptClass<C, LComponent> ("Component")
            .def (constructor<>())
            .def (constructor<const juce::String&>())
            .scope
            [
                def ("getCurrentlyModalComponent", &scripted::getCurrentlyModalComponent),
                def ("getNumCurrentlyModalComponents", TRESK_UI (&C::getNumCurrentlyModalComponents)),
                def ("isMouseButtonDownAnywhere", TRESK_UI (&C::isMouseButtonDownAnywhere)),
                def ("beginDragAutoRepeat", TRESK_UI (&C::beginDragAutoRepeat)),
                def ("getCurrentlyFocusedComponent", TRESK_UI (&C::getCurrentlyFocusedComponent))
            ]
            .def ("setName", &scripted::setName)
            .def ("getComponentID", TRESK_UI (&C::getComponentID))
            .def ("setComponentID", TRESK_UI (&C::setComponentID))
            .def ("setVisible", TRESK_UI (&C::setVisible))
            .def ("isVisible", TRESK_UI (&C::isVisible))
            .def ("visibilityChanged", TRESK_UI (&C::visibilityChanged))
            .def ("isShowing", TRESK_UI (&C::isShowing))
            .def ("addToDesktop", &scripted::addToDesktop)
            .def ("removeFromDesktop", TRESK_UI (&C::removeFromDesktop))
            .def ("isOnDesktop", TRESK_UI (&C::isOnDesktop))
            .def ("getPeer", TRESK_UI (&C::getPeer))
            .def ("userTriedToCloseWindow", TRESK_UI (&C::userTriedToCloseWindow))
            .def ("minimisationStateChanged", TRESK_UI (&C::minimisationStateChanged))
            .def ("toFront", TRESK_UI (&C::toFront))
            .def ("toBack", TRESK_UI (&C::toBack))
            .def ("toBehind", TRESK_UI (&C::toBehind))
            .def ("setAlwaysOnTop", TRESK_UI (&C::setAlwaysOnTop))
            .def ("isAlwaysOnTop", TRESK_UI (&C::isAlwaysOnTop))
            .def ("getX", TRESK_UI (&C::getX))
            .def ("getY", TRESK_UI (&C::getY))
            .def ("getWidth", TRESK_UI (&C::getWidth))
            .def ("getHeight", TRESK_UI (&C::getHeight))
            .def ("getRight", TRESK_UI (&C::getRight))
            .def ("getPosition", TRESK_UI (&C::getPosition))
            .def ("getBottom", TRESK_UI (&C::getBottom))
            .def ("getBounds", TRESK_UI (&C::getBounds))
            .def ("getLocalBounds", TRESK_UI (&C::getLocalBounds))
            .def ("getBoundsInParent", TRESK_UI (&C::getBoundsInParent))
            .def ("getScreenX", TRESK_UI (&C::getScreenX))
            .def ("getScreenY", TRESK_UI (&C::getScreenY))
            .def ("getScreenPosition", TRESK_UI (&C::getScreenPosition))
            .def ("getScreenBounds", TRESK_UI (&C::getScreenBounds))
            .def ("getLocalPoint", TRESK_UI_GEOMETRY_AS (PointI (C::*) (const C*, PointI) const, &C::getLocalPoint))
            .def ("localPointToGlobal", TRESK_UI_GEOMETRY_AS (PointI (C::*) (PointI) const, &C::localPointToGlobal))
            .def ("setTopLeftPosition", TRESK_UI_GEOMETRY_AS (void (C::*) (int, int), &C::setTopLeftPosition))
            .def ("setTopLeftPosition", TRESK_UI_GEOMETRY_AS (void (C::*) (PointI), &C::setTopLeftPosition))
            .def ("setTopRightPosition", TRESK_UI_GEOMETRY (&C::setTopRightPosition))
            .def ("setSize", &scripted::setSize)
            .def ("setBounds", &scripted::setBounds)
            .def ("setBounds", &scripted::setBoundsTo)
            .def ("setBoundsRelative", &scripted::setBoundsRelative)
            .def ("setBoundsRelative", &scripted::setBoundsRelativeTo)
            .def ("setBoundsInset", &scripted::setBoundsInset)
            .def ("setBoundsToFit", &scripted::setBoundsToFit)
            .def ("setCentreRelative", &scripted::setCentreRelative)
            .def ("centreWithSize", &scripted::centreWithSize)
            .def ("setTransform", TRESK_UI (&C::setTransform))
            .def ("getTransform", TRESK_UI (&C::getTransform))
            .def ("isTransformed", TRESK_UI (&C::isTransformed))
            .def ("proportionOfWidth", TRESK_UI_GEOMETRY (&C::proportionOfWidth))
            .def ("proportionOfHeight", TRESK_UI_GEOMETRY (&C::proportionOfHeight))
            .def ("getParentWidth", &scripted::getParentWidth)
            .def ("getParentHeight", &scripted::getParentHeight)
            .def ("getParentMonitorArea", &scripted::getParentMonitorArea)
            .def ("getNumChildComponents", TRESK_UI (&C::getNumChildComponents))
            .def ("getChildComponent", TRESK_UI (&C::getChildComponent))
            .def ("getIndexOfChildComponent", TRESK_UI (&C::getIndexOfChildComponent))
            .def ("findChildWithID", TRESK_UI (&C::findChildWithID))
            .def ("addChildComponent", &scripted::addChild)
            .def ("addAndMakeVisible", &scripted::addVisibleChild)
            .def ("addChildAndSetID", &scripted::addChildAndSetID)
            .def ("removeChildComponent", TRESK_UI_AS (void (C::*) (C*), &C::removeChildComponent))
            .def ("removeChildComponent", TRESK_UI_AS (C* (C::*) (int), &C::removeChildComponent))
            .def ("removeAllChildren", TRESK_UI (&C::removeAllChildren))
            .def ("deleteAllChildren", &scripted::deleteAllChildren)
            .def ("getParentComponent", TRESK_UI (&C::getParentComponent))
            .def ("getTopLevelComponent", TRESK_UI (&C::getTopLevelComponent))
            .def ("isParentOf", TRESK_UI (&C::isParentOf))
            .def ("parentHierarchyChanged", TRESK_UI (&C::parentHierarchyChanged))
            .def ("childrenChanged", TRESK_UI (&C::childrenChanged))
            .def ("hitTest", TRESK_UI (&C::hitTest))
            .def ("setInterceptsMouseClicks", TRESK_UI (&C::setInterceptsMouseClicks))
            .def ("getInterceptsMouseClicks", &scripted::getInterceptsMouseClicks, pure_out_value (_2) + pure_out_value (_3))
            .def ("contains", TRESK_UI_GEOMETRY_AS (bool (C::*) (PointI), &C::contains))
            .def ("reallyContains", TRESK_UI_GEOMETRY_AS (bool (C::*) (PointI, bool), &C::reallyContains))
            .def ("getComponentAt", TRESK_UI_GEOMETRY_AS (C* (C::*) (int, int), &C::getComponentAt))
            .def ("getComponentAt", TRESK_UI_GEOMETRY_AS (C* (C::*) (PointI), &C::getComponentAt))
            .def ("repaint", TRESK_UI_GEOMETRY_AS (void (C::*) (), &C::repaint))
            .def ("repaint", TRESK_UI_GEOMETRY_AS (void (C::*) (int, int, int, int), &C::repaint))
            .def ("setBufferedToImage", &scripted::setBufferedToImage)
            .def ("createComponentSnapshot", &scripted::createComponentSnapshot)
            .def ("paintEntireComponent", TRESK_UI (&C::paintEntireComponent))
            .def ("setPaintingIsUnclipped", TRESK_UI (&C::setPaintingIsUnclipped))
            .def ("setComponentEffect", TRESK_UI (&C::setComponentEffect))
            .def ("getComponentEffect", TRESK_UI (&C::getComponentEffect))
            .def ("getLookAndFeel", TRESK_UI (&C::getLookAndFeel))
            .def ("setLookAndFeel", TRESK_UI (&C::setLookAndFeel))
            .def ("lookAndFeelChanged", TRESK_UI (&C::lookAndFeelChanged))
            .def ("sendLookAndFeelChange", TRESK_UI (&C::sendLookAndFeelChange))
            .def ("setOpaque", TRESK_UI (&C::setOpaque))
            .def ("isOpaque", TRESK_UI (&C::isOpaque))
            .def ("setBroughtToFrontOnMouseClick", TRESK_UI (&C::setBroughtToFrontOnMouseClick))
            .def ("isBroughtToFrontOnMouseClick", TRESK_UI (&C::isBroughtToFrontOnMouseClick))
            .def ("setWantsKeyboardFocus", TRESK_UI (&C::setWantsKeyboardFocus))
            .def ("getWantsKeyboardFocus", TRESK_UI (&C::getWantsKeyboardFocus))
            .def ("setMouseClickGrabsKeyboardFocus", TRESK_UI (&C::setMouseClickGrabsKeyboardFocus))
            .def ("getMouseClickGrabsKeyboardFocus", TRESK_UI (&C::getMouseClickGrabsKeyboardFocus))
            .def ("grabKeyboardFocus", TRESK_UI (&C::grabKeyboardFocus))
            .def ("hasKeyboardFocus", TRESK_UI (&C::hasKeyboardFocus))
            .def ("moveKeyboardFocusToSibling", TRESK_UI (&C::moveKeyboardFocusToSibling))
            .def ("createFocusTraverser", &scripted::createFocusTraverser)
            .def ("getExplicitFocusOrder", TRESK_UI (&C::getExplicitFocusOrder))
            .def ("setExplicitFocusOrder", TRESK_UI (&C::setExplicitFocusOrder))
            .def ("setFocusContainer", &scripted::setFocusContainer)
            .def ("isFocusContainer", TRESK_UI (&C::isFocusContainer))
            .def ("isEnabled", TRESK_UI (&C::isEnabled))
            .def ("setEnabled", TRESK_UI (&C::setEnabled))
            .def ("enablementChanged", TRESK_UI (&C::enablementChanged))
            .def ("setAlpha", TRESK_UI (&C::setAlpha))
            .def ("getAlpha", TRESK_UI (&C::getAlpha))
            .def ("setMouseCursor", TRESK_UI (&C::setMouseCursor))
            .def ("getMouseCursor", TRESK_UI (&C::getMouseCursor))
            .def ("updateMouseCursor", TRESK_UI (&C::updateMouseCursor))
            .def ("paint", TRESK_UI (&C::paint))
            .def ("paintOverChildren", TRESK_UI (&C::paintOverChildren))
            .def ("mouseMove", TRESK_UI (&C::mouseMove))
            .def ("mouseEnter", TRESK_UI (&C::mouseEnter))
            .def ("mouseExit", TRESK_UI (&C::mouseExit))
            .def ("mouseDown", TRESK_UI (&C::mouseDown))
            .def ("mouseDrag", TRESK_UI (&C::mouseDrag))
            .def ("mouseUp", TRESK_UI (&C::mouseUp))
            .def ("mouseDoubleClick", TRESK_UI (&C::mouseDoubleClick))
            .def ("mouseWheelMove", TRESK_UI (&C::mouseWheelMove))
            .def ("setRepaintsOnMouseActivity", TRESK_UI (&C::setRepaintsOnMouseActivity))
            .def ("addMouseListener", &scripted::addMouseListener)
            .def ("removeMouseListener", TRESK_UI (&C::removeMouseListener))
            .def ("addKeyListener", &scripted::addKeyListener)
            .def ("removeKeyListener", TRESK_UI (&C::removeKeyListener))
            .def ("keyPressed", TRESK_UI (&C::keyPressed))
            .def ("keyStateChanged", TRESK_UI (&C::keyStateChanged))
            .def ("modifierKeysChanged", TRESK_UI (&C::modifierKeysChanged))
            .def ("focusGained", TRESK_UI (&C::focusGained))
            .def ("focusLost", TRESK_UI (&C::focusLost))
            .def ("focusOfChildComponentChanged", TRESK_UI (&C::focusOfChildComponentChanged))
            .def ("isMouseOver", TRESK_UI (&C::isMouseOver))
            .def ("isMouseButtonDown", TRESK_UI (&C::isMouseButtonDown))
            .def ("isMouseOverOrDragging", TRESK_UI (&C::isMouseOverOrDragging))
            .def ("getMouseXYRelative", TRESK_UI (&C::getMouseXYRelative))
            .def ("resized", TRESK_UI (&C::resized))
            .def ("moved", TRESK_UI (&C::moved))
            .def ("childBoundsChanged", TRESK_UI (&C::childBoundsChanged))
            .def ("parentSizeChanged", TRESK_UI (&C::parentSizeChanged))
            .def ("broughtToFront", TRESK_UI (&C::broughtToFront))
            .def ("addComponentListener", TRESK_UI (&C::addComponentListener))
            .def ("removeComponentListener", TRESK_UI (&C::removeComponentListener))
            .def ("postCommandMessage", TRESK_UI (&C::postCommandMessage))
            .def ("handleCommandMessage", TRESK_UI (&C::handleCommandMessage))
            .def ("enterModalState", &scripted::enterModalState)
            .def ("exitModalState", TRESK_UI (&C::exitModalState))
            .def ("isCurrentlyModal", TRESK_UI (&C::isCurrentlyModal))
            .def ("isCurrentlyBlockedByAnotherModalComponent", TRESK_UI (&C::isCurrentlyBlockedByAnotherModalComponent))
            .def ("canModalEventBeSentToComponent", TRESK_UI (&C::canModalEventBeSentToComponent))
            .def ("inputAttemptWhenModal", TRESK_UI (&C::inputAttemptWhenModal))
            .def ("getProperties", TRESK_UI_AS (juce::NamedValueSet& (C::*) () noexcept, &C::getProperties))
            .def ("getProperties", TRESK_UI_AS (const juce::NamedValueSet& (C::*) () const noexcept, &C::getProperties))
            .def ("findColour", TRESK_UI (&C::findColour))
            .def ("setColour", TRESK_UI (&C::setColour))
            .def ("removeColour", TRESK_UI (&C::removeColour))
            .def ("isColourSpecified", TRESK_UI (&C::isColourSpecified))
            .def ("copyAllExplicitColoursTo", TRESK_UI (&C::copyAllExplicitColoursTo))
            .def ("colourChanged", TRESK_UI (&C::colourChanged))
            .def ("getWindowHandle", TRESK_UI (&C::getWindowHandle))
            .def ("getPositioner", TRESK_UI (&C::getPositioner))
            .def ("setPositioner", TRESK_UI (&C::setPositioner))
            .def ("setCachedComponentImage", TRESK_UI (&C::setCachedComponentImage))
            .def ("getCachedComponentImage", TRESK_UI (&C::getCachedComponentImage))
    ];
}
