// Broken and hostile panel files, read under a memory cap so that an
// unbounded allocation fails the run instead of passing unseen.
#include "TreskTestHarness.h"

#include "foundation/TreskBinaryTreeReader.h"
#include "foundation/TreskZlib.h"
#include "panel/TreskPanel.h"

#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

#if defined (__SANITIZE_ADDRESS__)
// The sanitizer runtime calls this at startup. It takes the place of the address-space limit
// below, which can't be used here because the sanitizer itself reserves a huge range of addresses.
// One allocation may take 1024 MB, and resident memory 4096 MB.
extern "C" const char* __asan_default_options()
{
    return "max_allocation_size_mb=1024:hard_rss_limit_mb=4096";
}
#endif

namespace
{
    // 1.5 GiB on top of what the process has already mapped when the cap is set.
    constexpr size_t capHeadroom = (size_t) 1536 * 1024 * 1024;

    /** In a plain build, the address space this process may still take. */
    class MemoryCap : public ::testing::Environment
    {
    public:
        void SetUp() override
        {
           #if ! defined (__SANITIZE_ADDRESS__) && ! defined (__SANITIZE_THREAD__)
            getrlimit (RLIMIT_AS, &saved);

            // The first number in statm is the total mapped size in pages. Zero stands for a
            // failed read and leaves the process uncapped.
            long pages = 0;
            if (auto* f = std::fopen ("/proc/self/statm", "r"))
            {
                if (std::fscanf (f, "%ld", &pages) != 1)
                    pages = 0;
                std::fclose (f);
            }

            auto capped = saved;
            // With 50000 pages of 4096 bytes, the limit is 204800000 + 1610612736 = 1815412736
            // bytes. Just the soft limit is lowered, so that TearDown can raise it again without
            // privileges.
            capped.rlim_cur = (rlim_t) pages * (rlim_t) sysconf (_SC_PAGESIZE) + capHeadroom;
            active = pages > 0 && setrlimit (RLIMIT_AS, &capped) == 0;
           #endif
        }

        void TearDown() override
        {
            if (active)
                setrlimit (RLIMIT_AS, &saved);
        }

        // Static, so that a test can ask whether the cap took hold without having the environment
        // object.
        static inline bool active = false;

    private:
        rlimit saved {};
    };

    // Registered during static initialisation, so the cap is in place before the first test runs.
    // GoogleTest owns the object and deletes it.
    [[maybe_unused]] auto* const memoryCap = ::testing::AddGlobalTestEnvironment (new MemoryCap());

    // Mixes value types, among them an integer too large for 32 bits and an array, and nests
    // children two deep, so that cuts and flips land in different parts of the format. Each call
    // builds a new tree.
    juce::ValueTree sampleTree()
    {
        juce::ValueTree panel ("panel");
        panel.setProperty ("name", "Hostile", nullptr);
        panel.setProperty ("count", 7, nullptr);
        panel.setProperty ("big", (juce::int64) 1 << 40, nullptr);
        panel.setProperty ("ratio", 0.5, nullptr);
        panel.setProperty ("list", juce::Array<juce::var> { 1, "two", 3.0 }, nullptr);

        for (int i = 0; i < 3; ++i)
        {
            juce::ValueTree modulator ("modulator");
            modulator.setProperty ("name", "m" + juce::String (i), nullptr);
            modulator.appendChild (juce::ValueTree ("component").setProperty ("uiType", "uiSlider", nullptr), nullptr);
            modulator.appendChild (juce::ValueTree ("midi").setProperty ("midiMessageType", 0, nullptr), nullptr);
            panel.appendChild (modulator, nullptr);
        }

        return panel;
    }

    juce::MemoryBlock binaryOf (const juce::ValueTree& tree)
    {
        juce::MemoryOutputStream out;
        tree.writeToStream (out);
        return out.getMemoryBlock();
    }

    // With withZero, the block ends in a zero byte, the form the compressed XML test packs.
    juce::MemoryBlock textOf (const juce::String& text, bool withZero)
    {
        juce::MemoryBlock block (text.toRawUTF8(), text.getNumBytesAsUTF8());
        if (withZero)
            block.append ("", 1);
        return block;
    }

    juce::MemoryBlock zlibOf (const juce::MemoryBlock& plain)
    {
        return TreskZlib::compress (plain.getData(), plain.getSize(), 9);
    }

    /** A small zlib stream whose content is zeros, more than any file may hold. */
    const juce::MemoryBlock& zlibBomb()
    {
        // Built on first use and then shared, as compressing this much data for each test would be
        // slow.
        static const juce::MemoryBlock bomb = []
        {
            z_stream stream {};
            deflateInit (&stream, 9);

            std::vector<Bytef> zeros (1 << 20), out (1 << 20);
            juce::MemoryOutputStream packed;
            // 4 MiB more than the limit, so a reader that stops at the limit can't reach the end
            // of the stream.
            const size_t total = TreskFileLimits::maxFileSize + (4u << 20);

            for (size_t fed = 0; fed < total; fed += zeros.size())
            {
                stream.next_in = zeros.data();
                stream.avail_in = (uInt) zeros.size();
                // Z_FINISH goes with the last chunk only. It makes deflate write the final block
                // and the check value, so the stream is well formed and its size is the sole
                // reason to refuse it.
                const int flush = fed + zeros.size() >= total ? Z_FINISH : Z_NO_FLUSH;

                // A completely filled output buffer may mean that more output is pending, so
                // deflate is called again until it leaves room.
                do
                {
                    stream.next_out = out.data();
                    stream.avail_out = (uInt) out.size();
                    deflate (&stream, flush);
                    packed.write (out.data(), out.size() - stream.avail_out);
                } while (stream.avail_out == 0);
            }

            deflateEnd (&stream);
            return packed.getMemoryBlock();
        }();

        return bomb;
    }

    // Writes each node as a type name, a property count and a child count, in the order ValueTree
    // uses. Each level claims one child except the last, so two levels give a 0 1 a 0 0. Writing
    // the bytes directly avoids building and destroying a very deep tree here.
    juce::MemoryBlock nestedBinary (int levels)
    {
        juce::MemoryOutputStream out;
        for (int i = 0; i < levels; ++i)
        {
            out.writeString ("a");
            out.writeCompressedInt (0);
            out.writeCompressedInt (i + 1 < levels ? 1 : 0);
        }
        return out.getMemoryBlock();
    }

    juce::String nestedXml (int levels)
    {
        juce::String open, close;
        // An opening tag takes 3 bytes and a closing tag 4, so 100000 levels need 300000 and
        // 400000 bytes, reserved once instead of growing step by step.
        open.preallocateBytes ((size_t) levels * 3);
        close.preallocateBytes ((size_t) levels * 4);
        for (int i = 0; i < levels; ++i)
        {
            open << "<a>";
            close << "</a>";
        }
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" + open + close;
    }

    juce::MemoryBlock hugeChildCount()
    {
        juce::MemoryOutputStream out;
        out.writeString ("panel");
        out.writeCompressedInt (0);
        // Claims 2147483647 children, but a single one follows. A reader that reserved memory by
        // this count would run into the cap.
        out.writeCompressedInt (0x7fffffff);
        out.writeString ("modulator");
        out.writeCompressedInt (0);
        out.writeCompressedInt (0);
        return out.getMemoryBlock();
    }

    juce::MemoryBlock hugePropertyCount()
    {
        juce::MemoryOutputStream out;
        out.writeString ("panel");
        // The same false claim for properties: one name and value follow, then a child count of 0.
        out.writeCompressedInt (0x7fffffff);
        out.writeString ("name");
        juce::var ("x").writeToStream (out);
        out.writeCompressedInt (0);
        return out.getMemoryBlock();
    }

    juce::MemoryBlock cut (const juce::MemoryBlock& block, size_t size)
    {
        return juce::MemoryBlock (block.getData(), juce::jmin (size, block.getSize()));
    }

    juce::MemoryBlock flipped (const juce::MemoryBlock& block, size_t position)
    {
        auto copy = block;
        // XOR with a nonzero mask changes the byte whatever its value, and the modulo keeps the
        // position inside the block. The block must not be empty, or the modulo would divide by
        // zero.
        static_cast<juce::uint8*> (copy.getData())[position % copy.getSize()] ^= 0x5a;
        return copy;
    }

    // With eitherWay, the result isn't checked. The file must still be read without a crash or an
    // allocation beyond the cap.
    enum Expect { invalid, eitherWay };

    struct Case
    {
        juce::String what;
        juce::MemoryBlock bytes;
        Expect expect;
    };

    /** Cuts and flips of a good file: every cut breaks the form; flips break a
        compressed form always (its check value), a plain form maybe. */
    void addDamage (std::vector<Case>& cases, const juce::MemoryBlock& good, bool compressed)
    {
        // The fraction 0.0 gives an empty file.
        for (auto fraction : { 0.0, 0.1, 0.33, 0.5, 0.9 })
        {
            const auto size = (size_t) ((double) good.getSize() * fraction);
            cases.push_back ({ "cut at " + juce::String ((int) size), cut (good, size), invalid });
        }

        cases.push_back ({ "cut before the last byte", cut (good, good.getSize() - 1), invalid });

        // Covers the start, the middle and the end. In a zlib stream these are the header, the
        // packed data and the check value in the last four bytes.
        for (size_t position : { (size_t) 0, (size_t) 3, good.getSize() / 4, good.getSize() / 2, good.getSize() - 2, good.getSize() - 1 })
            cases.push_back ({ "flip at " + juce::String ((int) position), flipped (good, position), compressed ? invalid : eitherWay });
    }
}

class TreskPanelHostileFilesTest : public TreskTempHomeTest
{
protected:
    // Writes each case over the same file and opens it the way a panel is opened, so the whole
    // path from disk to tree is tested. ASSERT_TRUE ends the run if the file can't be written, as
    // later results would then be about old bytes.
    void run (const juce::String& extension, const std::vector<Case>& cases)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE ((extension + ": " + c.what).toStdString());
            const auto file = home.getChildFile ("hostile." + extension);
            ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));

            const auto tree = TreskPanel::openPanel (file);
            if (c.expect == invalid)
                EXPECT_FALSE (tree.isValid()) << tree.toXmlString().substring (0, 200);
        }
    }
};

// Proves that the cap works, since the other tests would tell nothing about unbounded allocations
// without it. 8 GiB is well above the 1.5 GiB of headroom.
TEST_F (TreskPanelHostileFilesTest, TheCapStopsLargeAllocations)
{
    if (! MemoryCap::active)
        GTEST_SKIP() << "sanitizer options cap the memory in this build";

    EXPECT_THROW ({ std::vector<char> tooMuch ((size_t) 8 << 30); (void) tooMuch; }, std::bad_alloc);
}

TEST_F (TreskPanelHostileFilesTest, PlainBinary)
{
    const auto good = binaryOf (sampleTree());
    // The undamaged bytes must read back, and to the same tree as JUCE's own reader gives.
    // Otherwise a reader that refused everything would pass the cases below.
    ASSERT_TRUE (TreskBinaryTreeReader::read (good).isEquivalentTo (sampleTree()));
    EXPECT_TRUE (TreskBinaryTreeReader::read (good).isEquivalentTo (juce::ValueTree::readFromData (good.getData(), good.getSize())));

    std::vector<Case> cases;
    addDamage (cases, good, false);
    cases.push_back ({ "child count 2^31-1", hugeChildCount(), invalid });
    cases.push_back ({ "property count 2^31-1", hugePropertyCount(), invalid });
    cases.push_back ({ "100000 levels", nestedBinary (100000), invalid });
    // One level past the limit. Together with the 256 levels accepted at the end, this pins the
    // limit exactly.
    cases.push_back ({ "257 levels", nestedBinary (257), invalid });
    cases.push_back ({ "bytes after the tree", [&] { auto b = good; b.append ("x", 1); return b; }(), invalid });
    run ("bpanel", cases);

    // Right at the depth limit is still a panel.
    const auto file = home.getChildFile ("deep.bpanel");
    const auto deep = nestedBinary (256);
    file.replaceWithData (deep.getData(), deep.getSize());
    EXPECT_TRUE (TreskPanel::openPanel (file).isValid());
}

TEST_F (TreskPanelHostileFilesTest, CompressedBinary)
{
    const auto good = zlibOf (binaryOf (sampleTree()));

    std::vector<Case> cases;
    addDamage (cases, good, true);
    // Here the zlib layer is intact, so the refusal has to come from the tree reader behind it.
    cases.push_back ({ "child count 2^31-1", zlibOf (hugeChildCount()), invalid });
    cases.push_back ({ "100000 levels", zlibOf (nestedBinary (100000)), invalid });
    cases.push_back ({ "inflates past the limit", zlibBomb(), invalid });
    // The stream itself is complete and its check value matches; the extra byte alone must make
    // the file invalid.
    cases.push_back ({ "bytes after the stream", [&] { auto b = good; b.append ("x", 1); return b; }(), invalid });
    run ("bpanelz", cases);
}

TEST_F (TreskPanelHostileFilesTest, PlainXml)
{
    const auto good = textOf (sampleTree().toXmlString(), false);

    std::vector<Case> cases;
    for (auto fraction : { 0.0, 0.1, 0.5, 0.9 })
        cases.push_back ({ "cut at " + juce::String (fraction), cut (good, (size_t) ((double) good.getSize() * fraction)), invalid });
    // A flip may land inside a name or a value and leave well-formed XML, so neither result is
    // demanded.
    for (size_t position : { (size_t) 0, good.getSize() / 3, good.getSize() - 2 })
        cases.push_back ({ "flip at " + juce::String ((int) position), flipped (good, position), eitherWay });

    cases.push_back ({ "100000 levels", textOf (nestedXml (100000), false), invalid });
    cases.push_back ({ "cut inside a hexadecimal reference", textOf ("<panel name=\"&#x2", false), invalid });
    // Each expansion of the entity would yield two more, without end. Whether the panel opens is
    // left free, but the reading has to stop.
    cases.push_back ({ "self-referring entity",
                       textOf ("<!DOCTYPE panel [<!ENTITY a \"&a;&a;\">]><panel x=\"&a;\"/>", false), eitherWay });
    run ("panel", cases);
}

TEST_F (TreskPanelHostileFilesTest, CompressedXml)
{
    // The text is packed with its closing zero byte, unlike the plain XML file.
    const auto good = zlibOf (textOf (sampleTree().toXmlString(), true));

    std::vector<Case> cases;
    addDamage (cases, good, true);
    cases.push_back ({ "100000 levels", zlibOf (textOf (nestedXml (100000), true)), invalid });
    cases.push_back ({ "inflates past the limit", zlibBomb(), invalid });
    run ("panelz", cases);
}
