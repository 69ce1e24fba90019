// Draws the plug-in's PNG art and writes it into the given folder (resources/images).
// With --preview it also writes a mock-up of the window built from the new art.

#include "IconArt.h"
#include "KnobArt.h"
#include "PanelArt.h"
#include "PngWriter.h"
#include "Preview.h"

#include <iostream>

int main (int argc, char* argv[])
{
    const auto withPreview = argc == 4 && juce::String (argv[2]) == "--preview";

    if (argc != 2 && ! withPreview)
    {
        std::cerr << "usage: ostravel_artwork <resources/images folder> [--preview <png file>]\n";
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

    if (withPreview)
    {
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (argv[3]);

        if (! artwork::writePng (artwork::drawWindowPreview (images, folder.getParentDirectory()), file))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return 1;
        }
    }

    return 0;
}
