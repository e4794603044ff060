#pragma once

/** How a value may be split over bytes; scripts see the names as constants
    of the panel class. */
enum TreskByteSplit
{
    SplitNone = 0,
    Split4Bits = 1,
    Split7Bits = 2,
    Split8Bits = 3
};

/** The byte order asked for when values are packed into data; the packing
    writes least significant bytes first whatever is asked. */
enum TreskByteEncoding
{
    EncodeNormal = 0,
    EncodeMSBFirst = 1,
    EncodeLSBFirst = 2,
    EncodeDSI = 3
};
