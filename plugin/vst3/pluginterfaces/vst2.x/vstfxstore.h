#pragma once

// The VST2 bank record that JUCE's VST3 wrapper writes in front of the state when the VST3
// module can stand in for a VST2 plug-in of the same code. Only the fields it touches are
// declared; the layout is the classic one: seven big-endian 32-bit words, 128 reserved bytes,
// then the chunk size and the chunk itself (the record header is 160 bytes).
// JUCE includes this file inside its own namespace, so it must not include anything.

typedef int VstInt32;

struct fxBank
{
    VstInt32 chunkMagic;
    VstInt32 byteSize;
    VstInt32 fxMagic;
    VstInt32 version;
    VstInt32 fxID;
    VstInt32 fxVersion;
    VstInt32 numPrograms;
    char future[128];

    union
    {
        struct
        {
            VstInt32 size;
            char chunk[1];
        } data;
    } content;
};

static_assert (sizeof (VstInt32) == 4, "the bank record uses 32-bit words");
