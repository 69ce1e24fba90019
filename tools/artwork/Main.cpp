// Draws the plug-in's PNG art and writes it into the given folder (resources/images).
// To judge new art in place, rebuild and run the EditorScreenshot test: it writes the real
// window, drawn with the embedded art, into the tests' working folder.

#include "IconArt.h"
#include "KnobArt.h"
#include "PanelArt.h"
#include "PngWriter.h"

#include <iostream>

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: ostravel_artwork <resources/images folder>\n";
        return 2;
    }

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);

    if (! folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    auto images = artwork::drawIconArt();

    for (auto* draw : { artwork::drawPanelArt, artwork::drawKnobArt })
        for (auto& image : draw())
            images.push_back (std::move (image));

    for (const auto& [fileName, image] : images)
    {
        const auto file = folder.getChildFile (fileName);

        if (! artwork::writePng (image, file))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return 1;
        }

        std::cout << fileName << ": " << image.getWidth() << " x " << image.getHeight() << ", "
                  << file.getSize() << " bytes\n";
    }

    return 0;
}
