/*
 * Encodes an image as a PNG file by hand: a signature, then IHDR, IDAT and IEND chunks, each
 * framed by writeChunk with its length and a checksum from crc32. header fills IHDR's thirteen
 * bytes from the image size, and compressedRows deflates every row as a filter byte followed by
 * RGBA samples. writePng runs these in the order the format needs and reports failure when the
 * file cannot be opened or a write fails.
 */
#include "PngWriter.h"

#include <array>

namespace artwork
{
namespace
{
    juce::uint32 crc32 (const juce::MemoryBlock& bytes)
    {
        // Built once, on the first call, as a function-local static, and shared by every later
        // call.
        static const auto table = []
        {
            std::array<juce::uint32, 256> t {};

            for (juce::uint32 n = 0; n < 256; ++n)
            {
                auto c = n;

                // Eight shift steps per entry process every bit of the byte value n, giving the
                // table value for that byte.
                for (int k = 0; k < 8; ++k)
                    c = (c & 1) != 0 ? 0xedb88320u ^ (c >> 1) : c >> 1;

                t[n] = c;
            }

            return t;
        }();

        // The register starts with all bits set and is inverted again on return.
        juce::uint32 crc = 0xffffffffu;

        for (size_t i = 0; i < bytes.getSize(); ++i)
            crc = table[(crc ^ (juce::uint8) bytes[i]) & 0xffu] ^ (crc >> 8);

        return crc ^ 0xffffffffu;
    }

    void writeChunk (juce::OutputStream& out, const char* type, const juce::MemoryBlock& data)
    {
        // The checksum covers the four type bytes and the data but not the length, so both go into
        // one block to be checksummed.
        juce::MemoryBlock typeAndData (type, 4);
        typeAndData.append (data.getData(), data.getSize());

        // The length counts only the data bytes: 13 for IHDR, 0 for IEND.
        out.writeIntBigEndian ((int) data.getSize());
        out.write (typeAndData.getData(), typeAndData.getSize());
        out.writeIntBigEndian ((int) crc32 (typeAndData));
    }

    juce::MemoryBlock header (const juce::Image& image)
    {
        juce::MemoryOutputStream out;
        out.writeIntBigEndian (image.getWidth());
        out.writeIntBigEndian (image.getHeight());
        const juce::uint8 depthAndType[] = { 8, 6, 0, 0, 0 }; // 8 bits, RGBA, deflate, no filter set, no interlace
        out.write (depthAndType, sizeof (depthAndType));
        return out.getMemoryBlock();
    }

    juce::MemoryBlock compressedRows (const juce::Image& image)
    {
        juce::MemoryOutputStream compressed;
        {
            // The compressor lives in its own scope so its destructor finishes the stream before
            // the block is read at the return.
            juce::GZIPCompressorOutputStream zlib (compressed, 9);
            const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

            for (int y = 0; y < image.getHeight(); ++y)
            {
                zlib.writeByte (0); // filter type none

                for (int x = 0; x < image.getWidth(); ++x)
                {
                    const auto colour = pixels.getPixelColour (x, y);
                    const juce::uint8 rgba[] = { colour.getRed(), colour.getGreen(), colour.getBlue(), colour.getAlpha() };
                    zlib.write (rgba, sizeof (rgba));
                }
            }
        }
        return compressed.getMemoryBlock();
    }
} // namespace

bool writePng (const juce::Image& image, const juce::File& file)
{
    // Conversion gives BitmapData a known pixel format whatever format the caller passed.
    const auto argb = image.convertedToFormat (juce::Image::ARGB);
    // Deleting first matters because a juce::FileOutputStream opened on an existing file writes
    // after its old contents.
    file.deleteFile();
    juce::FileOutputStream out (file);

    if (! out.openedOk())
        return false;

    const juce::uint8 signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    out.write (signature, sizeof (signature));
    writeChunk (out, "IHDR", header (argb));
    writeChunk (out, "IDAT", compressedRows (argb));
    writeChunk (out, "IEND", {});
    out.flush();
    // Flushing before reading the status brings out failed writes that were still buffered.
    return out.getStatus().wasOk();
}
} // namespace artwork
