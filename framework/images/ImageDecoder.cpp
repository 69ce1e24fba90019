#include "ImageDecoder.h"

#include <png.h>

#include <emmintrin.h>
#include <sys/mman.h>

#include <cstring>

namespace torsel
{
namespace
{
struct MemorySource
{
    const png_byte* data;
    std::size_t size;
    std::size_t position = 0;
};

void readFromMemory (png_structp png, png_bytep destination, std::size_t count)
{
    auto& source = *static_cast<MemorySource*> (png_get_io_ptr (png));

    if (count > source.size - source.position)
        png_error (png, "the image data ends early");

    std::memcpy (destination, source.data + source.position, count);
    source.position += count;
}

[[noreturn]] void jumpOut (png_structp png, png_const_charp) { png_longjmp (png, 1); }
void ignoreWarning (png_structp, png_const_charp) {}

/** libpng's reading state, released however the decode ends. Errors jump back to the
    setjmp of the function that runs the step, which therefore holds no C++ objects. */
struct PngReader
{
    explicit PngReader (MemorySource& source)
    {
        if (png != nullptr)
        {
            info = png_create_info_struct (png);
            png_set_read_fn (png, &source, readFromMemory);

            // Embedded art needs no protection from transmission errors.
            png_set_crc_action (png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
           #ifdef PNG_IGNORE_ADLER32
            png_set_option (png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
           #endif
        }
    }

    ~PngReader() { png_destroy_read_struct (&png, info != nullptr ? &info : nullptr, nullptr); }

    bool isValid() const noexcept { return png != nullptr && info != nullptr; }

    png_structp png = png_create_read_struct (PNG_LIBPNG_VER_STRING, nullptr, jumpOut, ignoreWarning);
    png_infop info = nullptr;

    JUCE_DECLARE_NON_COPYABLE (PngReader)
};

struct PngHeader
{
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0, interlace = 0;

    /** What our art is, and what the fast path reads: 8-bit RGBA, not interlaced. */
    bool isPlainRgba() const noexcept
    {
        return bitDepth == 8 && colourType == PNG_COLOR_TYPE_RGB_ALPHA && interlace == PNG_INTERLACE_NONE;
    }
};

bool readHeader (PngReader& reader, PngHeader& header)
{
    if (setjmp (png_jmpbuf (reader.png)) != 0)
        return false;

    png_read_info (reader.png, reader.info);
    png_get_IHDR (reader.png, reader.info, &header.width, &header.height, &header.bitDepth, &header.colourType,
                  &header.interlace, nullptr, nullptr);
    return true;
}

/** Two straight RGBA pixels widened to 16-bit lanes, premultiplied as juce::PixelARGB
    rounds ((c * a + 0x7f) >> 8, opaque pixels kept as they are) and put in its B, G, R, A
    order. */
__m128i toPremultipliedBgra (__m128i rgba)
{
    const auto alpha = _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (rgba, 0xff), 0xff);
    const auto scaled = _mm_srli_epi16 (_mm_add_epi16 (_mm_mullo_epi16 (rgba, alpha), _mm_set1_epi16 (0x7f)), 8);
    const auto kept = _mm_or_si128 (_mm_cmpeq_epi16 (alpha, _mm_set1_epi16 (0xff)), _mm_set_epi16 (-1, 0, 0, 0, -1, 0, 0, 0));
    const auto premultiplied = _mm_or_si128 (_mm_and_si128 (kept, rgba), _mm_andnot_si128 (kept, scaled));
    constexpr int swapRedAndBlue = _MM_SHUFFLE (3, 0, 1, 2);
    return _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (premultiplied, swapRedAndBlue), swapRedAndBlue);
}

/** Turns a row of straight RGBA pixels, as libpng gives them, into juce::PixelARGBs in place. */
void toPixelArgb (juce::uint8* rgba, int width) noexcept
{
    const auto zero = _mm_setzero_si128();
    int x = 0;

    for (; x + 4 <= width; x += 4)
    {
        auto* four = reinterpret_cast<__m128i*> (rgba + 4 * x);
        const auto pixels = _mm_loadu_si128 (four);
        _mm_storeu_si128 (four, _mm_packus_epi16 (toPremultipliedBgra (_mm_unpacklo_epi8 (pixels, zero)),
                                                  toPremultipliedBgra (_mm_unpackhi_epi8 (pixels, zero))));
    }

    for (auto* pixel = rgba + 4 * x; x < width; ++x, pixel += 4)
    {
        juce::PixelARGB argb;
        argb.setARGB (pixel[3], pixel[0], pixel[1], pixel[2]);
        argb.premultiply();
        std::memcpy (pixel, &argb, sizeof (argb));
    }
}

bool readRows (PngReader& reader, const juce::Image::BitmapData& pixels, const ImageTint& tint)
{
    if (setjmp (png_jmpbuf (reader.png)) != 0)
        return false;

    for (int y = 0; y < pixels.height; ++y)
    {
        auto* line = pixels.getLinePointer (y);
        png_read_row (reader.png, line, nullptr);
        toPixelArgb (line, pixels.width);
        tint.apply (reinterpret_cast<juce::PixelARGB*> (line), pixels.width);
    }

    png_read_end (reader.png, nullptr);
    return true;
}

/** Asks for the pixel memory of a large image in 2 MB pages. Fresh memory is faulted in
    page by page as the rows are first written; a knob filmstrip of 8 MB costs thousands of
    faults in 4 kB pages and a handful in 2 MB ones. */
void adviseLargePages (const juce::Image::BitmapData& pixels)
{
    constexpr std::uintptr_t smallPage = 4096, largePage = 2 * 1024 * 1024;
    const auto start = (std::uintptr_t) pixels.data;
    const auto begin = (start + smallPage - 1) & ~(smallPage - 1);
    const auto end = (start + pixels.size) & ~(smallPage - 1);

    if (end > begin && end - begin >= 2 * largePage)
        madvise (reinterpret_cast<void*> (begin), end - begin, MADV_HUGEPAGE);
}

juce::Image decodeWithJuce (const void* data, std::size_t size, const ImageTint& tint)
{
    auto image = juce::ImageFileFormat::loadFrom (data, size);
    tint.applyTo (image);
    return image;
}

bool isPng (const void* data, std::size_t size)
{
    constexpr std::size_t signatureSize = 8;
    return data != nullptr && size >= signatureSize && png_sig_cmp (static_cast<png_const_bytep> (data), 0, signatureSize) == 0;
}
} // namespace

/** Our art's reading state between the header and the pixels. */
struct EmbeddedImage::PixelSource
{
    PixelSource (const void* data, std::size_t size) : source { static_cast<const png_byte*> (data), size } {}

    MemorySource source;
    PngReader reader { source };
};

EmbeddedImage::EmbeddedImage (const void* data, std::size_t size, const ImageTint& tintToApply) : tint (tintToApply)
{
    if (! isPng (data, size))
    {
        image = decodeWithJuce (data, size, tint);
        return;
    }

    auto png = std::make_unique<PixelSource> (data, size);
    PngHeader header;

    // A PNG cut short never reaches JUCE's decoder, which reads past the end of its data.
    if (! png->reader.isValid() || ! readHeader (png->reader, header))
        return;

    if (! header.isPlainRgba())
    {
        image = decodeWithJuce (data, size, tint);
        return;
    }

    image = juce::Image (juce::Image::ARGB, (int) header.width, (int) header.height, true);
    pixelSource = std::move (png);
}

EmbeddedImage::~EmbeddedImage() = default;

bool EmbeddedImage::decodePixels()
{
    if (pixelSource == nullptr)
        return image.isValid();

    bool decoded = false;

    {
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        adviseLargePages (pixels);
        decoded = readRows (pixelSource->reader, pixels, tint);
    }

    pixelSource.reset();

    if (! decoded)
        image = {};

    return decoded;
}

juce::Image decodeEmbeddedImage (const void* data, std::size_t size, const ImageTint& tint)
{
    EmbeddedImage embedded (data, size, tint);
    embedded.decodePixels();
    return embedded.getImage();
}
} // namespace torsel
