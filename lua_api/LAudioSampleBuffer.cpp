/*
 * Puts the framework's float buffer within reach of Lua through free functions that test the
 * script's numbers first and then call the buffer's own method. The static checks raise the error
 * before anything is written, so a refused call leaves samples and shape as they were. Making and
 * resizing a buffer also report to the collector how many sample bytes were gained or lost. Copies
 * and additions check the destination, then the source, and use a temporary when both are one
 * buffer. The forms that stand for raw sample pointers accept only nil and move no samples.
 */
#include "lua_api/LAudioSampleBuffer.h"

#include <luabind/luabind.hpp>

#include "lua_api/TreskLuaArguments.h"
#include "lua_api/TreskLuaCollector.h"
#include "lua_api/TreskLuaLimits.h"
#include "lua_api/TreskLuaNil.h"
#include "lua_api/TreskLuaOwnership.h"

#include <cfloat>

void LAudioSampleBuffer::checkChannel (const LAudioSampleBuffer::Buffer& buffer, int channel, const char* where, const char* argument)
{
    // Valid channels run from 0 to the channel count less 1, so a buffer without channels refuses
    // any number here.
    if (channel < 0 || channel >= buffer.getNumChannels())
        TreskLuaArgs::outOfRange (where, argument, channel);
}

void LAudioSampleBuffer::checkSamples (const LAudioSampleBuffer::Buffer& buffer, int start, int count, const char* where,
                                       const char* startArgument, const char* countArgument)
{
    // A start equal to the sample count passes: it is the one place at the end where an empty
    // range may lie.
    if (start < 0 || start > buffer.getNumSamples())
        TreskLuaArgs::outOfRange (where, startArgument, start);

    // Compared with what is left after start, not as start + count, because that sum could
    // overflow an int. With 100 samples and start 90, a count of 10 passes and 11 raises. The
    // start must be checked first, so that the difference cannot be negative.
    if (count < 0 || count > buffer.getNumSamples() - start)
        TreskLuaArgs::outOfRange (where, countArgument, count);
}

// The shape comes in as doubles so that the byte count cannot wrap as a product of ints would.
// With 8-byte pointers, 2 channels of 5 samples count as 2 * 8 * 4 = 64 bytes of samples, 3 * 8 =
// 24 of channel list and 48 more, 136 in all.
void LAudioSampleBuffer::checkShape (double channels, double samples, const char* where)
{
    // Written as a negated comparison so that NaN, which fails every ordered comparison, is
    // refused along with negative numbers.
    if (! (channels >= 0.0))
        TreskLuaArgs::outOfRange (where, "channels", channels);

    if (! (samples >= 0.0))
        TreskLuaArgs::outOfRange (where, "samples", samples);

    // As the framework allocates it: samples in fours, a list of channels.
    const auto bytes = channels * (std::ceil (samples / 4.0) * 4.0) * (double) sizeof (float)
                       + (channels + 1.0) * (double) sizeof (float*) + 48.0;

    // The error names the larger of the two dimensions, as the likelier cause of an excessive
    // size; equal ones are put down to the samples.
    if (channels > samples)
        TreskLuaLimits::checkBytes (bytes, where, "channels", channels);
    else
        TreskLuaLimits::checkBytes (bytes, where, "samples", samples);
}

namespace SampleBufferMembers
{
    using Checks = LAudioSampleBuffer;
    using Buffer = LAudioSampleBuffer::Buffer;
    using TreskLuaArgs::outOfRange;

    // Converting a double beyond the float range is undefined in C++, so such values stop at the
    // largest finite float: 1e300 and infinity both become FLT_MAX. NaN stays NaN.
    float toFloat (double value) noexcept
    {
        return value != value ? (float) value : (float) juce::jlimit ((double) -FLT_MAX, (double) FLT_MAX, value);
    }

    //==========================================================================
    constexpr const char* made = "AudioSampleBuffer:AudioSampleBuffer";

    // Silence to begin with: the framework leaves a new buffer's memory as it was.
    void make (const luabind::argument& self, int channels, int samples)
    {
        // Must come before the allocation, which would otherwise be attempted at whatever size the
        // script named.
        Checks::checkShape (channels, samples, made);
        auto buffer = std::make_unique<Buffer> (channels, samples);
        buffer->clear();
        // The unique_ptr owns the buffer until this call takes it over, so an exception before
        // that point frees it.
        TreskLuaOwnership::construct (self.interpreter(), std::move (buffer));
        // Only the sample bytes are reported, without the padding and channel list that checkShape
        // counts: 2 channels of 44100 samples give 352800. Each factor is widened before
        // multiplying, to stay clear of int overflow.
        TreskLuaCollector::made (self.interpreter(), (double) channels * (double) samples * (double) sizeof (float));
    }

    // No channel data reaches a script's buffer: with nil, no channels.
    void makeOver (const luabind::argument& self, TreskNilPointer, int channels, int samples)
    {
        // Negative counts are refused here too, not only positive ones.
        if (channels != 0)
            outOfRange (made, "channels", channels);

        // The sample count is kept although there are no channels to hold samples, and make still
        // refuses a negative one.
        make (self, 0, samples);
    }

    // The start would be an offset into the caller's channel data. With nil there is none, so it
    // is tested for its sign and then dropped.
    void makeOverFrom (const luabind::argument& self, TreskNilPointer, int channels, int start, int samples)
    {
        if (start < 0)
            outOfRange (made, "start", start);

        makeOver (self, {}, channels, samples);
    }

    /** The buffer that the object being called on (argument 1) holds itself;
        a buffer lent to the script or owned by a widget keeps its shape. */
    Buffer& ownBuffer (lua_State* L, const char* where)
    {
        // Gives null when the script does not hold the object outright, which leads to the error
        // below.
        if (auto* buffer = TreskLuaOwnership::heldOutright<Buffer> (L, 1))
            return *buffer;

        throw TreskLuaArgumentError (std::string (where) + ": the buffer is not the script's to resize");
    }

    // Ownership is tested before the shape, so a borrowed buffer gives the ownership error even
    // when the requested size is bad as well.
    void setSize (const luabind::argument& self, int channels, int samples, bool keepExisting, bool clearExtra,
                  bool avoidReallocating)
    {
        constexpr const char* where = "AudioSampleBuffer:setSize";
        auto& buffer = ownBuffer (self.interpreter(), where);
        Checks::checkShape (channels, samples, where);
        // Has to be read before the resize, which overwrites both counts.
        const auto before = (double) buffer.getNumChannels() * (double) buffer.getNumSamples();
        buffer.setSize (channels, samples, keepExisting, clearExtra, avoidReallocating);
        // Reports the change, not the new total, and it is negative when the buffer shrinks: from
        // 2 x 100 to 2 x 50 samples it is (100 - 200) * 4 = -400 bytes. It follows the shape even
        // when avoidReallocating lets the framework keep the larger block.
        TreskLuaCollector::made (self.interpreter(), ((double) channels * (double) samples - before) * (double) sizeof (float));
    }

    //==========================================================================
    void clearRange (Buffer& b, int start, int count)
    {
        Checks::checkSamples (b, start, count, "AudioSampleBuffer:clear");
        b.clear (start, count);
    }

    // The channel is tested before the range, so it is the one reported when both are wrong.
    void clearChannel (Buffer& b, int channel, int start, int count)
    {
        Checks::checkChannel (b, channel, "AudioSampleBuffer:clear");
        Checks::checkSamples (b, start, count, "AudioSampleBuffer:clear");
        b.clear (channel, start, count);
    }

    void applyGainTo (Buffer& b, int channel, int start, int count, double gain)
    {
        Checks::checkChannel (b, channel, "AudioSampleBuffer:applyGain");
        Checks::checkSamples (b, start, count, "AudioSampleBuffer:applyGain");
        b.applyGain (channel, start, count, toFloat (gain));
    }

    // The form without a channel scales the range in all channels; the argument count tells it
    // from applyGainTo.
    void applyGain (Buffer& b, int start, int count, double gain)
    {
        Checks::checkSamples (b, start, count, "AudioSampleBuffer:applyGain");
        b.applyGain (start, count, toFloat (gain));
    }

    //==========================================================================
    /** The destination part of a copy or an addition. */
    void checkDestination (const Buffer& b, int channel, int start, int count, const char* where)
    {
        // The reading methods for a single channel use this as well, since they take the same
        // three numbers under the same names.
        Checks::checkChannel (b, channel, where);
        Checks::checkSamples (b, start, count, where);
    }

    /** The source part of one, from another buffer. */
    void checkSource (const Buffer& source, int channel, int start, int count, const char* where)
    {
        // The source numbers get names of their own, so that an error tells which side was wrong.
        // The count is shared by both sides and keeps its plain name.
        Checks::checkChannel (source, channel, where, "source channel");
        Checks::checkSamples (source, start, count, where, "source start", "count");
    }

    /** A sample pointer is nil: no samples can be read through it. */
    void checkNilSource (int count, const char* where)
    {
        // A negative count does not get this far, because callers run checkDestination first and
        // that refuses it.
        if (count > 0)
            outOfRange (where, "count", count);
    }

    /** The source samples, copied when they lie in the destination buffer
        (the framework copies them with memcpy, which must not overlap). */
    template <class Use>
    void withSource (const Buffer& dest, const Buffer& source, int channel, int start, int count, Use&& use)
    {
        // Compares whole buffers, not channels or ranges, so a copy between two channels of one
        // buffer takes the slower path as well.
        if (&dest != &source)
        {
            use (source, channel, start);
            return;
        }

        // The temporary holds one channel of just the wanted samples, which is why the callback
        // then reads channel 0 from 0. Moving 100 samples from 0 to 50 in one channel saves 0 to
        // 99 here before 50 to 149 are written. The caller must have checked the source range
        // already.
        Buffer copy (1, count);
        copy.copyFrom (0, 0, source, channel, start, count);
        use (copy, 0, 0);
    }

    // Both sides are checked before the first sample changes, so an error cannot leave half an
    // addition behind.
    void addFrom (Buffer& b, int destChannel, int destStart, const Buffer& source, int sourceChannel,
                  int sourceStart, int count, double gain)
    {
        constexpr const char* where = "AudioSampleBuffer:addFrom";
        checkDestination (b, destChannel, destStart, count, where);
        checkSource (source, sourceChannel, sourceStart, count, where);

        withSource (b, source, sourceChannel, sourceStart, count, [&] (const Buffer& from, int channel, int start)
        {
            b.addFrom (destChannel, destStart, from, channel, start, count, toFloat (gain));
        });
    }

    // Overload for a nil source: the numbers are checked as for a real addition, but only a count
    // of 0 passes and nothing is added. The gain plays no part.
    void addFromSamples (Buffer& b, int destChannel, int destStart, TreskNilPointer, int count, double)
    {
        constexpr const char* where = "AudioSampleBuffer:addFrom";
        checkDestination (b, destChannel, destStart, count, where);
        checkNilSource (count, where);
    }

    void addFromWithRamp (Buffer& b, int destChannel, int destStart, TreskNilPointer, int count, double, double)
    {
        constexpr const char* where = "AudioSampleBuffer:addFromWithRamp";
        checkDestination (b, destChannel, destStart, count, where);
        checkNilSource (count, where);
    }

    void copyFrom (Buffer& b, int destChannel, int destStart, const Buffer& source, int sourceChannel,
                   int sourceStart, int count)
    {
        constexpr const char* where = "AudioSampleBuffer:copyFrom";
        checkDestination (b, destChannel, destStart, count, where);
        checkSource (source, sourceChannel, sourceStart, count, where);

        withSource (b, source, sourceChannel, sourceStart, count, [&] (const Buffer& from, int channel, int start)
        {
            // The channel and start are the callback's own, which are 0 and 0 when the samples
            // come from the temporary.
            b.copyFrom (destChannel, destStart, from, channel, start, count);
        });
    }

    void copyFromSamples (Buffer& b, int destChannel, int destStart, TreskNilPointer, int count)
    {
        constexpr const char* where = "AudioSampleBuffer:copyFrom";
        checkDestination (b, destChannel, destStart, count, where);
        checkNilSource (count, where);
    }

    // Takes the extra gain argument only so that this call form is found; with no samples to scale
    // it is ignored.
    void copyFromSamplesWithGain (Buffer& b, int destChannel, int destStart, TreskNilPointer, int count, double)
    {
        copyFromSamples (b, destChannel, destStart, {}, count);
    }

    void copyFromWithRamp (Buffer& b, int destChannel, int destStart, TreskNilPointer, int count, double, double)
    {
        constexpr const char* where = "AudioSampleBuffer:copyFromWithRamp";
        checkDestination (b, destChannel, destStart, count, where);
        checkNilSource (count, where);
    }

    //==========================================================================
    // The float range has no script class: the binding layer refuses it.
    juce::Range<float> findMinMax (const Buffer& b, int channel, int start, int count)
    {
        checkDestination (b, channel, start, count, "AudioSampleBuffer:findMinMax");
        return b.findMinMax (channel, start, count);
    }

    float getChannelMagnitude (const Buffer& b, int channel, int start, int count)
    {
        checkDestination (b, channel, start, count, "AudioSampleBuffer:getMagnitude");
        return b.getMagnitude (channel, start, count);
    }

    float getMagnitude (const Buffer& b, int start, int count)
    {
        Checks::checkSamples (b, start, count, "AudioSampleBuffer:getMagnitude");
        return b.getMagnitude (start, count);
    }

    // A count of 0 passes the check, and the framework answers it with 0 instead of dividing by
    // it.
    float getRMSLevel (const Buffer& b, int channel, int start, int count)
    {
        checkDestination (b, channel, start, count, "AudioSampleBuffer:getRMSLevel");
        return b.getRMSLevel (channel, start, count);
    }
}

void LAudioSampleBuffer::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using namespace SampleBufferMembers;
    using TreskLuaBind::bindable;

    // Done before the class exists, so it is in place by the time a script can make one of the
    // checks throw.
    TreskLuaArgs::installErrorHandler();

    // Names registered more than once are told apart by the number and types of the arguments. For
    // copyFrom the third one decides: a buffer selects copyFrom, while nil selects
    // copyFromSamples, or copyFromSamplesWithGain if a gain follows the count.
    module (L)
    [
        class_<Buffer> ("AudioSampleBuffer")
            .def ("__init", &make)
            .def ("__init", &makeOver)
            .def ("__init", &makeOverFrom)
            .def ("getNumChannels", bindable (&Buffer::getNumChannels))
            .def ("getNumSamples", bindable (&Buffer::getNumSamples))
            // Raw channel pointers have no script class: the binding layer refuses them.
            .def ("getArrayOfChannels", bindable (&Buffer::getArrayOfWritePointers))
            .def ("getArrayOfWritePointers", bindable (&Buffer::getArrayOfWritePointers))
            .def ("setSize", &setSize)
            .def ("clear", bindable (static_cast<void (Buffer::*) () noexcept> (&Buffer::clear)))
            .def ("clear", &clearRange)
            .def ("clear", &clearChannel)
            .def ("applyGain", &applyGainTo)
            .def ("applyGain", &applyGain)
            .def ("addFrom", &addFrom)
            .def ("addFrom", &addFromSamples)
            .def ("addFromWithRamp", &addFromWithRamp)
            .def ("copyFrom", &copyFrom)
            .def ("copyFrom", &copyFromSamples)
            .def ("copyFrom", &copyFromSamplesWithGain)
            .def ("copyFromWithRamp", &copyFromWithRamp)
            .def ("findMinMax", &findMinMax)
            .def ("getMagnitude", &getChannelMagnitude)
            .def ("getMagnitude", &getMagnitude)
            .def ("getRMSLevel", &getRMSLevel)
    ];
}
