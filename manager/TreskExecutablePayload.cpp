/*
 * Appends numbered data blocks to an ELF program file and reads them back. The file is laid out as
 * image, block bytes, index and trailer, with absolute offsets and little-endian numbers. For
 * reading, the ELF headers tell where the image stops, the trailer at the very end leads to the
 * index, and the index leads to a block whose CRC is checked. Writing measures the image the same
 * way, leaves any old payload behind and puts a newly encoded one after the bare image.
 */
#include "manager/TreskExecutablePayload.h"

#include "foundation/TreskBinaryTreeReader.h"

#include <algorithm>
#include <elf.h>
#include <zlib.h>

namespace
{
    using juce::uint16;
    using juce::uint32;
    using juce::uint64;

    uint16 le16 (const juce::uint8* p) { return (uint16) (p[0] | (p[1] << 8)); }
    uint32 le32 (const juce::uint8* p) { return juce::ByteOrder::littleEndianInt (p); }
    uint64 le64 (const juce::uint8* p) { return juce::ByteOrder::littleEndianInt64 (p); }

    void put32 (juce::MemoryOutputStream& out, uint32 v) { out.writeInt ((int) v); }
    void put64 (juce::MemoryOutputStream& out, uint64 v) { out.writeInt64 ((juce::int64) v); }

    // A short read counts as failure. The size is narrowed to int, so callers must stay below 2
    // GiB per call.
    bool readAt (juce::InputStream& in, uint64 position, void* dest, size_t size)
    {
        return in.setPosition ((juce::int64) position) && in.read (dest, (int) size) == (int) size;
    }

    /** Whether [offset, offset + size) lies inside [0, limit), without overflow. */
    bool fits (uint64 offset, uint64 size, uint64 limit)
    {
        // The size test must come first, or limit - size could wrap. With limit 100, offset 90 and
        // size 20, the second test is 90 <= 80 and fails.
        return size <= limit && offset <= limit - size;
    }

    uint32 crcOf (const void* data, size_t size)
    {
        auto crc = crc32 (0L, Z_NULL, 0);
        const auto* bytes = static_cast<const Bytef*> (data);

        while (size > 0)
        {
            // zlib takes the length as uInt, so larger data goes through in pieces of 1 GiB, each
            // continuing the CRC of the one before.
            const auto chunk = (uInt) std::min (size, (size_t) (1u << 30));
            crc = crc32 (crc, bytes, chunk);
            bytes += chunk;
            size -= chunk;
        }

        return (uint32) crc;
    }

    struct Entry
    {
        uint32 id;
        uint64 offset, size;
        uint32 crc;
    };

    using Result = TreskExecutablePayload::ReadResult;

    Result damagedBy (const juce::String& reason) { return { TreskExecutablePayload::damaged, reason }; }

    /** The index of the payload behind the image, checked. */
    Result readIndex (juce::InputStream& in, uint64 fileSize, std::vector<Entry>& entries)
    {
        uint64 imageEnd = 0;
        juce::String reason;
        if (! TreskExecutablePayload::findImageEnd (in, imageEnd, reason))
            return damagedBy (reason);

        // A file that ends with its image is an ordinary program without payload. Any byte beyond
        // that point must belong to a complete payload, else the file counts as damaged.
        if (imageEnd == fileSize)
            return { TreskExecutablePayload::noPayload, {} };

        // The subtraction cannot wrap, because findImageEnd only accepts ranges that lie inside
        // the file.
        if (fileSize - imageEnd < (uint64) TreskExecutablePayload::trailerSize)
            return damagedBy ("no trailer after the image");

        juce::uint8 trailer[TreskExecutablePayload::trailerSize];
        const auto trailerStart = fileSize - TreskExecutablePayload::trailerSize;
        if (! readAt (in, trailerStart, trailer, sizeof (trailer)))
            return damagedBy ("the trailer cannot be read");

        if (memcmp (trailer + 24, TreskExecutablePayload::magic(), 16) != 0)
            return damagedBy ("no valid trailer");

        const auto indexOffset = le64 (trailer);
        const auto count = le32 (trailer + 8);
        const auto version = le32 (trailer + 12);
        const auto payloadStart = le64 (trailer + 16);

        if (version != TreskExecutablePayload::version)
            return damagedBy ("unknown version " + juce::String (version));

        // Block offsets are absolute, so they hold only for an image of the length that encode was
        // given.
        if (payloadStart != imageEnd)
            return damagedBy ("the payload does not start where the image ends");

        // Bounding the count here also bounds the index allocation below.
        if (count > (uint32) TreskExecutablePayload::maxBlocks)
            return damagedBy ("block count " + juce::String (count) + " out of bounds");

        const auto indexSize = (uint64) count * TreskExecutablePayload::indexEntrySize;
        // The index must fill the gap up to the trailer exactly: encode writes 24 bytes per entry,
        // so two entries need a gap of 48. The order tests come first to keep the subtraction from
        // wrapping.
        if (indexOffset < payloadStart || indexOffset > trailerStart || trailerStart - indexOffset != indexSize)
            return damagedBy ("index out of bounds");

        // A count of zero is valid and gives an empty index; the one-byte minimum avoids a
        // zero-sized allocation.
        juce::HeapBlock<juce::uint8> index (std::max<size_t> (1, (size_t) indexSize));
        if (indexSize > 0 && ! readAt (in, indexOffset, index.get(), (size_t) indexSize))
            return damagedBy ("the index cannot be read");

        entries.clear();
        for (uint32 i = 0; i < count; ++i)
        {
            const auto* p = index.get() + (size_t) i * TreskExecutablePayload::indexEntrySize;
            const Entry e { le32 (p), le64 (p + 4), le64 (p + 12), le32 (p + 20) };
            const auto name = "block " + juce::String (e.id);

            if (e.size > TreskFileLimits::maxFileSize)
                return damagedBy (name + " size out of bounds");

            // The upper limit is the index, not the file size, so a block can reach neither the
            // index nor the trailer.
            if (e.offset < payloadStart || ! fits (e.offset, e.size, indexOffset))
                return damagedBy (name + " out of bounds");

            // readBlock takes the first entry with a matching id, so a second one would never be
            // found.
            for (const auto& other : entries)
                if (other.id == e.id)
                    return damagedBy (name + " listed twice");

            entries.push_back (e);
        }

        auto sorted = entries;
        std::sort (sorted.begin(), sorted.end(), [] (const Entry& a, const Entry& b) { return a.offset < b.offset; });
        for (size_t i = 1; i < sorted.size(); ++i)
            if (sorted[i].offset < sorted[i - 1].offset + sorted[i - 1].size)
                return damagedBy ("blocks " + juce::String (sorted[i - 1].id) + " and " + juce::String (sorted[i].id)
                                  + " overlap");

        return { TreskExecutablePayload::found, {} };
    }
}

const char* TreskExecutablePayload::magic()
{
    return "TRESK.PANEL.DATA";
}

// The image end is the furthest byte reached by the ELF header, the section header table, the
// program header table or the file bytes of a segment. imageEnd is written only on success, reason
// only on failure.
bool TreskExecutablePayload::findImageEnd (juce::InputStream& in, uint64& imageEnd, juce::String& reason)
{
    const auto total = in.getTotalLength();
    if (total < 0)
    {
        reason = "the program file cannot be read";
        return false;
    }

    const auto fileSize = (uint64) total;
    juce::uint8 header[sizeof (Elf64_Ehdr)];

    if (fileSize < sizeof (header) || ! readAt (in, 0, header, sizeof (header)) || memcmp (header, ELFMAG, SELFMAG) != 0)
    {
        reason = "no ELF image";
        return false;
    }

    if (header[EI_CLASS] != ELFCLASS64 || header[EI_DATA] != ELFDATA2LSB)
    {
        reason = "not an ELF64 little-endian image";
        return false;
    }

    const auto phoff = le64 (header + offsetof (Elf64_Ehdr, e_phoff));
    const auto shoff = le64 (header + offsetof (Elf64_Ehdr, e_shoff));
    // Widened to 64 bits, as are the counts, so that the table sizes below are computed without
    // overflow in a narrower type.
    const uint64 phentsize = le16 (header + offsetof (Elf64_Ehdr, e_phentsize));
    const uint64 phnum = le16 (header + offsetof (Elf64_Ehdr, e_phnum));
    const uint64 shentsize = le16 (header + offsetof (Elf64_Ehdr, e_shentsize));
    uint64 shnum = le16 (header + offsetof (Elf64_Ehdr, e_shnum));

    auto cut = [&reason]
    {
        reason = "the ELF image is cut";
        return false;
    };

    uint64 end = sizeof (header);

    // An offset of zero means there is no section table; the image is then measured by its
    // segments alone.
    if (shoff != 0)
    {
        if (shentsize != sizeof (Elf64_Shdr))
            return cut();

        // A count too large for the header field is kept in section 0.
        if (shnum == 0)
        {
            juce::uint8 first[sizeof (Elf64_Shdr)];
            if (! fits (shoff, sizeof (first), fileSize) || ! readAt (in, shoff, first, sizeof (first)))
                return cut();
            shnum = le64 (first + offsetof (Elf64_Shdr, sh_size));
        }

        // The count from section 0 is a full 64-bit value, so it is bounded by division before it
        // is multiplied. Otherwise 2^58 entries of 64 bytes would wrap to a size of 0 and pass
        // fits.
        if (shnum > fileSize / sizeof (Elf64_Shdr) || ! fits (shoff, shnum * sizeof (Elf64_Shdr), fileSize))
            return cut();

        end = std::max (end, shoff + shnum * sizeof (Elf64_Shdr));
    }

    if (phnum > 0)
    {
        // No division is needed here: phnum comes from a 16-bit field, so the table has at most
        // 65535 * 56 bytes.
        if (phentsize != sizeof (Elf64_Phdr) || ! fits (phoff, phnum * sizeof (Elf64_Phdr), fileSize))
            return cut();

        juce::HeapBlock<juce::uint8> table ((size_t) (phnum * sizeof (Elf64_Phdr)));
        if (! readAt (in, phoff, table.get(), (size_t) (phnum * sizeof (Elf64_Phdr))))
            return cut();

        end = std::max (end, phoff + phnum * sizeof (Elf64_Phdr));

        for (uint64 i = 0; i < phnum; ++i)
        {
            const auto* p = table.get() + i * sizeof (Elf64_Phdr);
            const auto offset = le64 (p + offsetof (Elf64_Phdr, p_offset));
            // The size in the file counts, not the size in memory, since zero-filled data takes up
            // no bytes in the file.
            const auto size = le64 (p + offsetof (Elf64_Phdr, p_filesz));

            if (! fits (offset, size, fileSize))
                return cut();

            end = std::max (end, offset + size);
        }
    }

    imageEnd = end;
    return true;
}

// Each call opens the file and checks the whole index again, so one bad entry fails the read of
// every id. The CRC is checked for the requested block only.
TreskExecutablePayload::ReadResult TreskExecutablePayload::readBlock (const juce::File& file, uint32 id,
                                                                      juce::MemoryBlock& data)
{
    // Cleared first and filled only after the CRC matches, so the caller gets no bytes on any
    // failure.
    data.reset();

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return { unreadable, "the program file cannot be opened" };

    std::vector<Entry> entries;
    auto result = readIndex (in, (uint64) in.getTotalLength(), entries);
    if (result.status != found)
        return result;

    const auto entry = std::find_if (entries.begin(), entries.end(), [id] (const Entry& e) { return e.id == id; });
    if (entry == entries.end())
        return { noSuchBlock, "block " + juce::String (id) + " is missing" };

    // The size is bounded by the file and the limit, both checked above.
    juce::MemoryBlock bytes ((size_t) entry->size);
    if (entry->size > 0 && ! readAt (in, entry->offset, bytes.getData(), bytes.getSize()))
        return damagedBy ("block " + juce::String (id) + " cannot be read");

    if (crcOf (bytes.getData(), bytes.getSize()) != entry->crc)
        return damagedBy ("CRC mismatch in block " + juce::String (id));

    data = std::move (bytes);
    return { found, {} };
}

// For an image of 1000 bytes and blocks of 10 and 20 bytes, the blocks start at 1000 and 1010, the
// index at 1030 and the trailer at 1078, which makes a file of 1118 bytes. Ids must be unique,
// because readIndex refuses duplicates.
juce::MemoryBlock TreskExecutablePayload::encode (uint64 imageSize, const std::vector<Block>& blocks)
{
    juce::MemoryOutputStream out;
    std::vector<Entry> entries;

    for (const auto& block : blocks)
    {
        // The entry is recorded before the write, while the stream length still is the start of
        // this block.
        entries.push_back ({ block.id, imageSize + (uint64) out.getDataSize(), (uint64) block.data.getSize(),
                             crcOf (block.data.getData(), block.data.getSize()) });
        out.write (block.data.getData(), block.data.getSize());
    }

    const auto indexOffset = imageSize + (uint64) out.getDataSize();
    for (const auto& e : entries)
    {
        put32 (out, e.id);
        put64 (out, e.offset);
        put64 (out, e.size);
        put32 (out, e.crc);
    }

    // Order and widths must match what readIndex expects: index offset at 0, count at 8, version
    // at 12, image size at 16 and magic at 24.
    put64 (out, indexOffset);
    put32 (out, (uint32) entries.size());
    put32 (out, version);
    put64 (out, imageSize);
    out.write (magic(), 16);

    return out.getMemoryBlock();
}

// Builds the new program in memory and leaves the source untouched. On failure the result stays
// empty and reason says why.
bool TreskExecutablePayload::build (const juce::File& source, const std::vector<Block>& blocks,
                                    juce::MemoryBlock& result, juce::String& reason,
                                    const std::vector<uint32>& keep)
{
    result.reset();

    auto all = blocks;
    for (const auto id : keep)
    {
        const bool replaced = std::any_of (blocks.begin(), blocks.end(), [id] (const Block& b) { return b.id == id; });
        Block kept { id, {} };
        // A block passed in by the caller wins over the kept one with the same id. An id that
        // cannot be read, for instance because the source has no payload, is left out and the
        // build goes on.
        if (! replaced && readBlock (source, id, kept.data).status == found)
            all.push_back (std::move (kept));
    }

    juce::FileInputStream in (source);
    if (! in.openedOk())
    {
        reason = "the program file cannot be opened";
        return false;
    }

    uint64 imageEnd = 0;
    // Only the bytes up to here are copied, so payloads do not pile up when the source already
    // carries one.
    if (! findImageEnd (in, imageEnd, reason))
        return false;

    const auto payload = encode (imageEnd, all);

    // One allocation: the image is read straight into the result.
    juce::MemoryBlock bytes;
    try
    {
        bytes.setSize ((size_t) imageEnd + payload.getSize());
    }
    catch (const std::bad_alloc&)
    {
        reason = "not enough memory for a copy of the program";
        return false;
    }

    if (! in.setPosition (0))
    {
        reason = "the program file cannot be read";
        return false;
    }

    auto* dest = static_cast<char*> (bytes.getData());
    for (uint64 done = 0; done < imageEnd;)
    {
        // read takes an int count, so the image is copied in steps of at most 16 MiB; 40 MiB take
        // reads of 16, 16 and 8.
        const auto chunk = (int) std::min<uint64> (imageEnd - done, 1 << 24);
        if (in.read (dest + done, chunk) != chunk)
        {
            reason = "the program file cannot be read";
            return false;
        }
        done += (uint64) chunk;
    }

    memcpy (dest + imageEnd, payload.getData(), payload.getSize());
    result = std::move (bytes);
    return true;
}
