/*
 * Lets scripts make, change, convert and load the framework's images while the memory those take
 * stays bounded and known to Lua's collector. The constructors and rescaled first check the size
 * against the byte limit, then let the framework allocate the pixels, and last report the new
 * image through made. Loading runs from readImageFile through decode to made, and a failure on the
 * way ends in a null image, for which nothing is reported. Script numbers are narrowed before the
 * framework sees them: formats by checkedFormat, alpha amounts by heldMultiplier, section
 * positions by the converter of Position.
 */
#include "lua_api/LImage.h"

#include <luabind/luabind.hpp>

#include "foundation/TreskImageFiles.h"
#include "lua_api/TreskLuaArguments.h"
#include "lua_api/TreskLuaCollector.h"
#include "lua_api/TreskLuaConstruct.h"
#include "lua_api/TreskLuaLimits.h"
#include "lua_api/TreskLuaUi.h"

namespace { namespace scriptImages
{
    using juce::Image;

    // Positions within an image: held so that sums of three stay in the int range.
    constexpr int maxPosition = 1 << 28;

    // An int of its own type, so that luabind picks the clamping converter below for it and leaves
    // plain int arguments alone.
    struct Position
    {
        // Between -maxPosition and maxPosition when it comes from a script. Three of the largest
        // add up to 805306368, well below the int maximum of 2147483647.
        int value = 0;
        operator int() const noexcept { return value; }
    };

    // Turns a script's number into the framework's enum. The range runs from UnknownFormat to
    // SingleChannel, both included.
    Image::PixelFormat checkedFormat (int format, const char* where)
    {
        // Tested while still an int, so that the cast below only meets values the enum names.
        if (format < Image::UnknownFormat || format > Image::SingleChannel)
            TreskLuaArgs::outOfRange (where, "pixel format", format);

        return (Image::PixelFormat) format;
    }

    /** What a script's constructors make: a size the limit allows. */
    void initImage (const luabind::argument& self, int format, int width, int height, bool clear)
    {
        // Format and size are both checked before the image is constructed, because the
        // constructor allocates the pixels at once. The collector is told last, when the object
        // exists.
        const auto f = checkedFormat (format, "Image:Image");
        LImage::checkSize (f, width, height, "Image:Image");
        TreskLuaConstruct::into<Image> (self, f, width, height, clear);
        LImage::made (self.interpreter(), f, width, height);
    }

    // As initImage, with the image type chosen by the script as a fifth argument.
    void initImageOfType (const luabind::argument& self, int format, int width, int height, bool clear,
                          const juce::ImageType& type)
    {
        const auto f = checkedFormat (format, "Image:Image");
        LImage::checkSize (f, width, height, "Image:Image");
        // The template arguments are spelled out so that the type is passed on as a const
        // reference: ImageType is abstract and cannot be passed by value.
        TreskLuaConstruct::into<Image, Image::PixelFormat, int, int, bool, const juce::ImageType&> (self, f, width, height,
                                                                                                    clear, type);
        LImage::made (self.interpreter(), f, width, height);
    }

    // A template argument has to be an object with linkage, not a string literal, hence the named
    // array.
    inline constexpr char qualityName[] = "quality";
    using Quality = TreskLuaArgs::Ranged<qualityName, juce::Graphics::lowResamplingQuality, juce::Graphics::highResamplingQuality>;

    // Gives a new image and leaves the one it is called on as it was.
    Image rescaled (const Image& image, lua_State* L, int width, int height, Quality quality)
    {
        // A null image has no format to count bytes with, so its size is not checked; rescaling it
        // gives a null image again.
        if (image.isValid())
            LImage::checkSize (image.getFormat(), width, height, "Image:rescaled");

        return LImage::made (L, image.rescaled (width, height, (juce::Graphics::ResamplingQuality) quality.value));
    }

    /** A copy of the pixels when others share them. */
    void duplicateIfShared (Image& image, lua_State* L)
    {
        // Read before the call, since afterwards this image is the only holder of its pixels and
        // the count no longer tells whether a copy was made.
        const bool shared = image.getReferenceCount() > 1;
        image.duplicateIfShared();

        if (shared)
            LImage::made (L, image);
    }

    // The source image is not changed. The result is reported through made, so a null one adds
    // nothing.
    Image convert (const juce::ImageType& type, lua_State* L, const Image& image)
    {
        return LImage::made (L, type.convert (image));
    }

    /** The framework's pixels take alpha multipliers from 0 to 1 only. */
    float heldMultiplier (float m) noexcept  { return m != m ? 0.0f : juce::jlimit (0.0f, 1.0f, m); }

    // Scales the alpha of the whole image. An amount of 1.5 counts as 1, and a NaN as 0.
    void multiplyAllAlphas (Image& image, float amount)
    {
        // A null image has no pixel data to work on, so the script gets an error that names the
        // call.
        if (image.isNull())
            throw TreskLuaArgumentError ("Image:multiplyAllAlphas: the image is null");

        image.multiplyAllAlphas (heldMultiplier (amount));
    }

    // Holds the amount to the same range as multiplyAllAlphas, for a single pixel.
    void multiplyAlphaAt (Image& image, int x, int y, float amount)
    {
        image.multiplyAlphaAt (x, y, heldMultiplier (amount));
    }

    // The arguments arrive already clamped by the converter and turn into int here, so the
    // framework's sums of position, offset and size cannot overflow.
    void moveImageSection (Image& image, Position dx, Position dy, Position sx, Position sy, Position w, Position h)
    {
        image.moveImageSection (dx, dy, sx, sy, w, h);
    }

    // Image pixel data has no script class: made, it would be lost.
    void create (const juce::ImageType&, int, int, int, bool)  { TreskLuaUi::unregisteredClass(); }

    // Reads the whole file first and decodes from memory, so bytes has to live until decode
    // returns. A file that cannot be read or is too large gives a null image, not an error.
    Image loadFrom (lua_State* L, const juce::File& file)
    {
        juce::MemoryBlock bytes;
        return LImage::made (L, LImage::readImageFile (file, bytes) ? LImage::decode (bytes.getData(), bytes.getSize()) : Image());
    }
}}

TRESK_LUA_TYPE_NAME (scriptImages::Position, "number")

namespace luabind
{
    // Has to stand before wrapForLua, where binding moveImageSection makes luabind use the
    // converter for Position.
    template <>
    struct default_converter<scriptImages::Position> : native_converter_base<scriptImages::Position>
    {
        // Only a real Lua number matches. A string such as "12" is turned away, although
        // lua_tonumber would accept it.
        static int compute_score (lua_State* L, int index)  { return lua_type (L, index) == LUA_TNUMBER ? 0 : -1; }

        // A position of 1e12 becomes 268435456 here instead of an undefined cast from double to
        // int.
        scriptImages::Position from (lua_State* L, int index)
        {
            constexpr auto limit = scriptImages::maxPosition;
            return { (int) TreskLuaArgs::clamped ((double) lua_tonumber (L, index), -limit, limit) };
        }

        void to (lua_State* L, scriptImages::Position value)  { lua_pushnumber (L, value.value); }
    };
}

//==============================================================================
void LImage::checkSize (juce::Image::PixelFormat format, int width, int height, const char* where)
{
    // Width and height are tested on their own first, so that two negative sizes cannot multiply
    // to a harmless-looking positive one.
    if (width < 1)
        TreskLuaArgs::outOfRange (where, "width", width);

    if (height < 1)
        TreskLuaArgs::outOfRange (where, "height", height);

    // A line as the framework lays one out: whole words of its pixels.
    const auto pixelBytes = format == juce::Image::RGB ? 3.0 : (format == juce::Image::ARGB ? 4.0 : 1.0);
    // Worked out in double, where large sizes do not wrap as an int would. An RGB image of 5 by 10
    // has lines of 15 bytes, rounded up to 16, and so takes 160 bytes.
    const auto bytes = std::ceil (pixelBytes * width / 4.0) * 4.0 * height;
    TreskLuaLimits::checkBytes (bytes, where, "size", bytes);
}

// Hands the script byte limit on, so that the image files' decoder can refuse by it.
juce::Image LImage::decode (const void* data, size_t numBytes)
{
    return TreskImageFiles::decode (data, numBytes, TreskLuaLimits::maxBytes());
}

// The reference given back is the argument itself. A caller that passes a temporary has to copy it
// in the same expression, as rescaled, convert and loadFrom do by returning an Image by value.
const juce::Image& LImage::made (lua_State* L, const juce::Image& image)
{
    if (image.isValid())
        TreskLuaCollector::made (L, TreskLuaCollector::imageBytes (image.getWidth(), image.getHeight(), image.isSingleChannel(),
                                                                   image.hasAlphaChannel()));
    return image;
}

// For the constructors, which know the format and size but build the image inside the Lua object
// and have no Image at hand.
void LImage::made (lua_State* L, juce::Image::PixelFormat format, int width, int height)
{
    TreskLuaCollector::made (L, TreskLuaCollector::imageBytes (width, height, format == juce::Image::SingleChannel,
                                                               format == juce::Image::ARGB));
}

bool LImage::readImageFile (const juce::File& file, juce::MemoryBlock& bytes)
{
    // The size on disk is compared before loading, so a file past the limit is never read into
    // memory. A folder fails the first test.
    if (! file.existsAsFile() || file.getSize() > (juce::int64) TreskLuaLimits::maxBytes())
        return false;

    return file.loadFileAsData (bytes);
}

void LImage::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using namespace scriptImages;
    using TreskLuaBind::bindable;
    using T = juce::ImageType;
    using F = juce::ImageFileFormat;

    TreskLuaArgs::installErrorHandler();

    // The copying and the empty constructor need neither checkSize nor made: a copy shares the
    // pixels of its source, and an empty image has none.
    module (L)
    [
        class_<T> ("ImageType")
            .def ("create", &create)
            .def ("getTypeID", &T::getTypeID)
            .def ("convert", &convert),

        class_<Image> ("Image")
            .enum_ ("PixelFormat")
            [
                value ("UnknownFormat", Image::UnknownFormat),
                value ("RGB", Image::RGB),
                value ("ARGB", Image::ARGB),
                value ("SingleChannel", Image::SingleChannel)
            ]
            .def ("__init", &initImage)
            .def ("__init", &initImageOfType)
            .def (constructor<const Image&>())
            .def (constructor<>())
            .def ("isValid", bindable (&Image::isValid))
            .def ("isNull", bindable (&Image::isNull))
            .def ("getWidth", bindable (&Image::getWidth))
            .def ("getHeight", bindable (&Image::getHeight))
            .def ("isRGB", bindable (&Image::isRGB))
            .def ("isARGB", bindable (&Image::isARGB))
            .def ("isSingleChannel", bindable (&Image::isSingleChannel))
            .def ("hasAlphaChannel", bindable (&Image::hasAlphaChannel))
            .def ("rescaled", &rescaled)
            .def ("duplicateIfShared", &duplicateIfShared)
            .def ("getPixelAt", &Image::getPixelAt)
            .def ("setPixelAt", &Image::setPixelAt)
            .def ("multiplyAlphaAt", &multiplyAlphaAt)
            .def ("multiplyAllAlphas", &multiplyAllAlphas)
            .def ("desaturate", &Image::desaturate)
            .def ("moveImageSection", &moveImageSection)
            .def ("getReferenceCount", bindable (&Image::getReferenceCount)),

        class_<F> ("ImageFileFormat")
            .scope
            [
                def ("loadFrom", &loadFrom)
            ]
            .def ("getFormatName", &F::getFormatName)
            .def ("canUnderstand", &F::canUnderstand)
    ];
}
