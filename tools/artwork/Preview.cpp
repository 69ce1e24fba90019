/*
 * Paints a mock of the plug-in window from the generated images, so the art can be judged
 * together. drawWindowPreview makes a 1800 x 890 pixel image, scales its Graphics by
 * layoutToPixels, and has a short-lived PreviewPainter paint the background, the top bar, six
 * module panels and the master column in layout units. The painter looks each picture up by file
 * name in the ImageList it was given, and loads its fonts and logo from the resources folder once,
 * in its constructor. The module contents, knob values and positions are fixed in paint and the
 * paint helpers.
 */
#include "Preview.h"

#include "resources/KnobFilmstrip.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace artwork
{
namespace
{
    const juce::Colour labelColour (0xffc1c1c1);

    struct KnobSpec
    {
        const char* name;
        const char* minimum;
        const char* maximum;
        float value;
    };

    struct ModuleSpec
    {
        const char* title;
        const char* filmstrip;
        std::vector<KnobSpec> knobs;
        bool on;
        // Adds the three-position selector below the knobs; in the list in paint only SLAPBACK
        // sets it.
        bool withSelector = false;
    };

    class PreviewPainter
    {
    public:
        PreviewPainter (const ImageList& imageList, const juce::File& resources, juce::Graphics& graphics)
            : images (imageList), g (graphics)
        {
            // Reads a font file from resources/fonts into memory and builds a typeface from its
            // bytes.
            auto loadFace = [&] (const char* file)
            {
                juce::MemoryBlock data;
                resources.getChildFile ("fonts").getChildFile (file).loadFileAsData (data);
                return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
            };
            regular = loadFace ("OpenSans-Regular.ttf");
            bold = loadFace ("OpenSans-Bold.ttf");
            // May be null when the SVG cannot be loaded; paintTopBar checks before drawing it.
            logo = juce::Drawable::createFromSVGFile (resources.getChildFile ("icons/ombrique-logo.svg"));
        }

        void paint()
        {
            draw ("background.png", 0, 0);
            paintTopBar();

            const ModuleSpec modules[] = {
                { "CONTOUR", "knob_blue.png", { { "HIGH", "0dB", "12dB", 0.35f }, { "LOW", "0dB", "12dB", 0.6f } }, true },
                { "VIBE", "knob_green.png", { { "DEPTH", "\xc2\xb1" "0", "\xc2\xb1" "50", 0.25f }, { "RATE", "0.05Hz", "10Hz", 0.5f }, { "SPREAD", "0%", "100%", 1.0f } }, true },
                { "SLAPBACK", "knob_orange.png", { { "LEVEL", "0%", "100%", 0.4f }, { "DELAY", "30ms", "300ms", 0.7f } }, true, true },
                { "AMBIENCE", "knob_purple.png", { { "LEVEL", "0%", "100%", 0.3f }, { "SIZE", "0%", "100%", 0.8f }, { "DAMPING", "500Hz", "20kHz", 0.0f } }, true },
                { "ENSEMBLE", "knob_yellow.png", { { "AMOUNT", "0%", "100%", 0.5f }, { "DEPTH", "0%", "100%", 0.45f }, { "SPREAD", "0%", "100%", 0.9f } }, false },
                { "STEREO", "knob_red.png", { { "SIDE LEVEL", "0db", "12dB", 0.5f }, { "MONO BASS", "20Hz", "500Hz", 0.15f } }, true },
            };

            // x = 31 + 120 x slot puts the six 120-unit panels side by side from 31 to 751, where
            // the master column's card starts in background.png.
            for (int slot = 0; slot < 6; ++slot)
                paintModule (modules[slot], 31 + 120 * slot);

            paintMaster();
        }

    private:
        // Linear search by file name; a name that is not in the list yields one shared empty
        // image.
        const juce::Image& image (const juce::String& fileName) const
        {
            for (const auto& named : images)
                if (named.fileName == fileName)
                    return named.image;

            static const juce::Image none;
            return none;
        }

        void draw (const juce::String& fileName, int x, int y)
        {
            const auto& img = image (fileName);
            // The size in layout units is the pixel size divided by imageScale, so the 2x images
            // map one to one onto the preview's pixels.
            g.drawImage (img, { (float) x, (float) y, (float) img.getWidth() / imageScale, (float) img.getHeight() / imageScale });
        }

        void drawFrame (const juce::String& fileName, int frames, float value, int x, int y)
        {
            const auto& strip = image (fileName);
            const auto size = strip.getWidth();
            // Truncates to a frame index: a 3-frame strip at 0.5 gives frame 1.
            const auto frame = (int) (value * (float) (frames - 1));
            // The source is square number frame of the vertical strip, size pixels on a side; the
            // destination is size / 2 layout units, so 126 pixels become 63 units, which the
            // doubled transform maps back to 126 pixels.
            g.drawImage (strip, x, y, size / 2, size / 2, 0, frame * size, size, size);
        }

        void label (const char* utf8Text, juce::Rectangle<int> area, float height, bool isBold = false)
        {
            g.setColour (labelColour);
            g.setFont (juce::Font (isBold ? bold : regular).withHeight (height));
            g.drawText (juce::String::fromUTF8 (utf8Text), area, juce::Justification::centred, false);
        }

        // Draws the box in three passes: a faint outline one unit lower, the filled box, and its
        // dark border.
        void topBox (juce::Rectangle<float> area)
        {
            g.setColour (juce::Colour (0xb2333535));
            g.drawRoundedRectangle (area.reduced (1.0f).withTrimmedBottom (1.0f).translated (0.0f, 1.0f), 4.0f, 1.0f);
            g.setColour (juce::Colour (0xff232323));
            g.fillRoundedRectangle (area.reduced (1.0f).withTrimmedBottom (2.0f), 4.0f);
            g.setColour (juce::Colour (0xff0a0a0b));
            g.drawRoundedRectangle (area.reduced (1.0f).withTrimmedBottom (2.0f), 4.0f, 1.0f);
        }

        void paintTopBar()
        {
            if (logo != nullptr)
            {
                // Recolours the logo's black to the label grey on the held Drawable itself before
                // drawing it.
                logo->replaceColour (juce::Colours::black, labelColour);
                logo->drawWithin (g, { 7.0f, 5.0f, 35.0f, 35.0f }, juce::RectanglePlacement::centred, 1.0f);
            }

            g.setColour (labelColour);
            g.setFont (juce::Font (bold).withHeight (27.0f).withExtraKerningFactor (0.01f));
            g.drawText ("OSTRAVEL", 44, 0, 145, 46, juce::Justification::left); // inside the label's border

            topBox ({ 299.0f, 9.0f, 322.0f, 29.0f });
            topBox ({ 800.0f, 9.0f, 92.0f, 29.0f });
            draw ("prev_off_2x.png", 301, 10);
            draw ("next_on_2x.png", 301, 24);
            g.setColour (labelColour);
            g.setFont (juce::Font (regular).withHeight (15.0f));
            g.drawText ("Init", 330, 10, 190, 25, juce::Justification::centredLeft);
            draw ("save_off_2x.png", 525, 10);
            draw ("delete_off_2x.png", 557, 10);
            draw ("random_on_2x.png", 589, 10);
            draw ("bell_off_2x.png", 805, 13);
            draw ("more_off_2x.png", 835, 13);
            draw ("bypass_on_2x.png", 865, 13);
        }

        void paintKnobLabels (const KnobSpec& knob, juce::Rectangle<int> k)
        {
            label (knob.name, { k.getX() - 10, k.getY() - 20, k.getWidth() + 20, 22 }, 14.0f);
            label (knob.minimum, { k.getX() - 12, k.getBottom() - 9, 40, 20 }, 10.0f);
            label (knob.maximum, { k.getRight() - 25, k.getBottom() - 9, 40, 20 }, 10.0f);
        }

        void paintModule (const ModuleSpec& module, int x)
        {
            juce::Graphics::ScopedSaveState state (g);
            // Moves the origin to the panel's slot below the 45-unit top bar, so the panel is
            // drawn in its own coordinates; the saved state restores the origin on return.
            g.setOrigin ({ x, 45 });
            draw ("plain_strip.png", 0, 0);

            int y = 24;

            for (const auto& knob : module.knobs)
            {
                drawFrame (module.filmstrip, KnobFilmstrip::frames, knob.value, 28, y);
                paintKnobLabels (knob, { 28, y, 63, 63 });
                // Knob rows step by 105 units, at 24, 129 and 234, so a third knob or the selector
                // takes the row at 234.
                y += 105;
            }

            if (module.withSelector)
            {
                // The selector always shows its middle frame.
                drawFrame ("knob_3.png", 3, 0.5f, 28, y);
                const juce::Rectangle<int> k (28, y, 63, 63);
                label ("SPREAD", { k.getX() - 10, k.getY() - 20, k.getWidth() + 20, 22 }, 14.0f);
                label ("wide", { k.getX() - 19, k.getBottom() - 17, 40, 20 }, 10.0f);
                label ("stereo", { k.getX() + 12, k.getBottom() - 6, 40, 20 }, 10.0f);
                label ("mono", { k.getRight() - 21, k.getBottom() - 17, 40, 20 }, 10.0f);
            }

            draw (module.on ? "switch_on.png" : "switch_off.png", 43, 340);
            label ("OFF", { 13, 337, 32, 20 }, 11.0f);
            label ("ON", { 71, 337, 32, 20 }, 11.0f);
            label (module.title, { 0, 363, 120, 22 }, 18.0f, true);

            // The lock badge is drawn only on VIBE, at the top-left corner of its second knob.
            if (juce::String (module.title) == "VIBE")
                g.drawImage (image ("lock.png"), { 30.0f, 131.0f, 13.0f, 13.0f });

            // A switched-off module gets a fill over the whole 120 x 398 panel, drawn last so it
            // also covers the switch and the labels.
            if (! module.on)
            {
                g.setColour (juce::Colour (0x524e4f52));
                g.fillRect (0, 0, 120, 398);
            }
        }

        void paintMaster()
        {
            // The master knobs are drawn in window coordinates with no origin shift;
            // paintKnobLabels below never reads the value fields of the specs it is given.
            drawFrame ("knob_black.png", KnobFilmstrip::frames, 0.75f, 779, 69);
            drawFrame ("knob_black.png", KnobFilmstrip::frames, 1.0f, 779, 174);
            paintKnobLabels ({ "GAIN", "-inf", "0dB", 0.0f }, { 779, 69, 63, 63 });
            paintKnobLabels ({ "MIX", "0%", "100%", 0.0f }, { 779, 174, 63, 63 });
            label ("CORRELATION", { 750, 261, 120, 22 }, 14.0f);
            label ("MASTER", { 750, 408, 122, 22 }, 18.0f, true);

            const juce::Rectangle<float> track (766.0f, 284.5f, 88.0f, 9.0f);
            g.setColour (juce::Colour (0xff2b2b2b));
            g.fillRoundedRectangle (track, 4.5f);
            g.setColour (juce::Colour (0xff3e3e3e));
            g.fillRoundedRectangle (track.reduced (2.0f), 2.5f);
        }

        const ImageList& images;
        juce::Graphics& g;
        juce::Typeface::Ptr regular, bold;
        std::unique_ptr<juce::Drawable> logo;
    };
} // namespace

juce::Image drawWindowPreview (const ImageList& images, const juce::File& resources)
{
    auto preview = makeImage (1800, 890);
    juce::Graphics g (preview);
    g.addTransform (layoutToPixels);
    // The painter holds images and g by reference, so it is created and used within one expression
    // while both are alive.
    PreviewPainter (images, resources, g).paint();
    return preview;
}
} // namespace artwork
