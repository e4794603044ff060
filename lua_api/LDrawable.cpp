/*
 * Binds the framework's drawables to Lua. The factories turn SVG text, an image file, a stream or
 * a memory block into a drawable; all but the SVG text one go through fromData, which tries an
 * image first and SVG second. The result passes to the script in a handle, and the pixels of an
 * image are reported to the collector on the way. The functions that draw or place a drawable
 * check for the message thread, bring their geometry through LGraphics and then forward to the
 * framework.
 */
#include "lua_api/LDrawable.h"

#include <luabind/luabind.hpp>

#include "foundation/TreskSvgLimits.h"
#include "lua_api/LGraphics.h"
#include "lua_api/LImage.h"
#include "lua_api/LInputStream.h"
#include "lua_api/LMemoryBlockData.h"
#include "lua_api/TreskLuaArguments.h"
#include "lua_api/TreskLuaLimits.h"
#include "lua_api/TreskLuaUi.h"
#include "lua_api/TreskScriptClass.h"

namespace { namespace scriptDrawables
{
    using juce::Drawable;
    using juce::DrawableComposite;
    using Made = TreskScriptHandles::Made<Drawable>;
    using RectF = juce::Rectangle<float>;
    using TreskLuaUi::requireMessageThread;

    // Areas and points that place a drawable become its component's bounds.
    template <class T> T held (const T& v) noexcept  { return LGraphics::held (v); }

    // Ownership leaves the unique_ptr here and passes to the handle. A null drawable makes an
    // empty handle, which is how the factories report failure.
    Made made (std::unique_ptr<Drawable> drawable)  { return { drawable.release() }; }

    /** The same, telling the collector what the pixels of an image take. */
    Made made (lua_State* L, std::unique_ptr<Drawable> drawable)
    {
        // Only a drawable made from a decoded image is reported; one made from SVG, or null, fails
        // the cast and goes on unreported. This has to come before the move below, which empties
        // the pointer.
        if (auto* image = dynamic_cast<juce::DrawableImage*> (drawable.get()))
            LImage::made (L, image->getImage());

        return made (std::move (drawable));
    }

    // Gives nil both for nil and for a drawable that is not a composite, so a script can use it as
    // a type test. The result is the same object, not a copy.
    DrawableComposite* toDrawableComposite (Drawable* drawable)
    {
        requireMessageThread();
        return dynamic_cast<DrawableComposite*> (drawable);
    }

    Made createFromSVG (const juce::String& text)
    {
        requireMessageThread();
        // The byte limit bounds the SVG here just as it does on the fallback path in fromData.
        return made (TreskSvgLimits::createDrawable (text, TreskLuaLimits::maxBytes()));
    }

    Made createFromImageFile (lua_State* L, const juce::File& file)
    {
        requireMessageThread();
        juce::MemoryBlock bytes;
        // A failed read skips the decoding and makes an empty handle. The bytes are needed only
        // until fromData returns.
        return made (L, LImage::readImageFile (file, bytes) ? LDrawable::fromData (bytes.getData(), bytes.getSize()) : nullptr);
    }

    /** The stream's remaining bytes, held to the byte limit. */
    Made createFromImageDataStream (lua_State* L, juce::InputStream& in)
    {
        requireMessageThread();
        juce::MemoryBlock bytes;
        // The -1 asks for everything up to the end of the stream; the name is the one used in
        // error messages.
        LInputStream::readInto (in, bytes, -1, "Drawable:createFromImageDataStream");
        return made (L, LDrawable::fromData (bytes.getData(), bytes.getSize()));
    }

    /** Nil for nil or a size beyond the block. */
    Made createFromImageData (lua_State* L, const LMemoryBlockData* data, double numBytes)
    {
        requireMessageThread();

        // The range test is negated so that NaN, which fails each comparison, is refused too. For
        // a block of 100 bytes, 100 passes while 100.5 and -1 give nil.
        if (data == nullptr || ! (numBytes >= 0.0 && numBytes <= (double) data->getSize()))
            return {};

        // The fraction is cut off: 99.5 reads 99 bytes, still inside the block.
        return made (L, LDrawable::fromData (data->getAddress(), (size_t) numBytes));
    }

    void draw (const Drawable& d, juce::Graphics& g, float opacity, const juce::AffineTransform& t)
    {
        requireMessageThread();
        // The transform is checked before any drawing starts, with the script's name for the
        // function to put in an error.
        d.draw (g, opacity, LGraphics::checkedTransform (t, "Drawable:draw"));
    }

    void drawAt (const Drawable& d, juce::Graphics& g, float x, float y, float opacity)
    {
        requireMessageThread();
        // Only the position is held; the opacity goes to the framework as the script gave it.
        d.drawAt (g, held (x), held (y), opacity);
    }

    void drawWithin (const Drawable& d, juce::Graphics& g, RectF area, juce::RectanglePlacement placement, float opacity)
    {
        requireMessageThread();
        d.drawWithin (g, held (area), placement, opacity);
    }

    void setOriginWithOriginalSize (Drawable& d, juce::Point<float> origin)
    {
        requireMessageThread();
        d.setOriginWithOriginalSize (held (origin));
    }

    void setTransformToFit (Drawable& d, const RectF& area, juce::RectanglePlacement placement)
    {
        requireMessageThread();
        d.setTransformToFit (held (area), placement);
    }

    void setBoundingBox (DrawableComposite& d, RectF box)
    {
        requireMessageThread();
        d.setBoundingBox (held (box));
    }

    void setContentArea (DrawableComposite& d, RectF area)
    {
        requireMessageThread();
        d.setContentArea (held (area));
    }

    // A parallelogram has no script class.
    void getBoundingBox (const DrawableComposite&)  { TreskLuaUi::unregisteredClass(); }

    /** Checks the thread before the component after it is built. */
    struct OnMessageThread
    {
        // Bases are constructed in the order they are declared, so as the first base this runs its
        // check before the framework's component constructor. Swapping the bases would build the
        // component first.
        OnMessageThread() { requireMessageThread(); }
    };

    /** What the constructors make: checked for the thread first. */
    struct ScriptDrawableComposite : private OnMessageThread, DrawableComposite
    {
        // Both constructors run the check through the implicit construction of the first base; the
        // copying one also copies the other composite's content by way of the framework's copy
        // constructor.
        ScriptDrawableComposite() = default;
        explicit ScriptDrawableComposite (const DrawableComposite& other) : DrawableComposite (other) {}
    };
}}

std::unique_ptr<juce::Drawable> LDrawable::fromData (const void* data, size_t numBytes)
{
    // Empty input is turned away before either decoder sees it.
    if (data == nullptr || numBytes == 0)
        return {};

    // The image decoder goes first because it can tell from the bytes whether they are an image;
    // whatever it does not accept is then tried as SVG text.
    const auto image = LImage::decode (data, numBytes);

    if (image.isValid())
        return std::make_unique<juce::DrawableImage> (image);

    // The framework takes the length as an int, so it is capped before the cast: a block of
    // 3,000,000,000 bytes is read as its first 2,147,483,647 instead of wrapping to a negative
    // length.
    return TreskSvgLimits::createDrawable (juce::String::createStringFromData (data, (int) juce::jmin (numBytes, (size_t) std::numeric_limits<int>::max())),
                                           TreskLuaLimits::maxBytes());
}

void LDrawable::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using namespace scriptDrawables;

    TreskLuaArgs::installErrorHandler();

    // DrawableComposite names Drawable as its base, so Drawable stands first in the list.
    module (L)
    [
        class_<Drawable, juce::Component> ("Drawable")
            .scope
            [
                def ("toDrawableComposite", &toDrawableComposite),
                def ("createFromSVG", &createFromSVG),
                def ("createFromImageFile", &createFromImageFile),
                def ("createFromImageDataStream", &createFromImageDataStream),
                def ("createFromImageData", &createFromImageData)
            ]
            .def ("draw", &draw)
            .def ("drawAt", &drawAt)
            .def ("drawWithin", &drawWithin)
            .def ("setOriginWithOriginalSize", &setOriginWithOriginalSize)
            .def ("setTransformToFit", &setTransformToFit)
            .def ("getParent", TRESK_UI (&Drawable::getParent))
            .def ("getDrawableBounds", TRESK_UI (&Drawable::getDrawableBounds)),

        TreskScriptHandles::scriptClass<DrawableComposite, Drawable, ScriptDrawableComposite> ("DrawableComposite")
            .def (constructor<>())
            .def (constructor<const DrawableComposite&>())
            .def ("setBoundingBox", &setBoundingBox)
            .def ("getBoundingBox", &getBoundingBox)
            .def ("resetBoundingBoxToContentArea", TRESK_UI (&DrawableComposite::resetBoundingBoxToContentArea))
            .def ("getContentArea", TRESK_UI (&DrawableComposite::getContentArea))
            .def ("setContentArea", &setContentArea)
            .def ("resetContentAreaAndBoundingBoxToFitChildren", TRESK_UI (&DrawableComposite::resetContentAreaAndBoundingBoxToFitChildren))
            .def ("getDrawableBounds", TRESK_UI (&DrawableComposite::getDrawableBounds))
    ];
}
