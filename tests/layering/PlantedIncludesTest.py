#!/usr/bin/env python3
"""scripts/check-layering run on a copy of the sources with one forbidden include planted at a
time, in each way a source can spell it: the check must fail and name the planted line, and
pass on the copy as it is."""
import pathlib
import shutil
import subprocess
import tempfile
import unittest

repo = pathlib.Path(__file__).resolve().parents[2]
source_folders = ["engine", "framework", "editor", "plugin", "resources"]

# (file, planted line, what the check must say about it)
planted_includes = [
    ("engine/OstravelProcessor.cpp", "#include <editor/OstravelEditor.h>", "may not include editor/OstravelEditor.h"),
    ("engine/OstravelProcessor.cpp", '#include "editor/OstravelEditor.h"', "may not include editor/OstravelEditor.h"),
    ("engine/OstravelProcessor.cpp", '#include "../editor/OstravelEditor.h"', "may not include editor/OstravelEditor.h"),
    ("framework/ui/TorselKnob.cpp", "#include <engine/OstravelProcessor.h>", "may not include engine/OstravelProcessor.h"),
    ("plugin/clap/ClapPlugin.cpp", "#include <engine/OstravelProcessor.h>", "may not include engine/OstravelProcessor.h"),
    ("engine/dsp/DspEngine.cpp", "#include <engine/ParameterTable.h>", "may not include engine/ParameterTable.h"),
    ("engine/dsp/DspEngine.cpp", '#include "juce_core/juce_core.h"', "includes no JUCE"),
    ("engine/dsp/DspEngine.cpp", "#include <juce_core/juce_core.h>", "includes no JUCE"),
    ("engine/dsp/DspEngine.h", "#include <JuceHeader.h>", "includes no JUCE"),
]


def only_sources(folder, names):
    return [n for n in names if not (pathlib.Path(folder, n).is_dir() or n.endswith((".h", ".cpp")))]


class PlantedIncludes(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.temporary = tempfile.TemporaryDirectory()
        cls.tree = pathlib.Path(cls.temporary.name)
        for folder in source_folders:
            shutil.copytree(repo / folder, cls.tree / folder, ignore=only_sources)
        (cls.tree / "scripts").mkdir()
        shutil.copy2(repo / "scripts/check-layering", cls.tree / "scripts")

    @classmethod
    def tearDownClass(cls):
        cls.temporary.cleanup()

    def check(self):
        return subprocess.run([self.tree / "scripts/check-layering"], capture_output=True, text=True)

    def test_the_copy_as_it_is_passes(self):
        result = self.check()
        self.assertEqual(result.returncode, 0, result.stdout)

    def test_each_planted_include_fails_the_check_at_its_line(self):
        for file, line, complaint in planted_includes:
            with self.subTest(file=file, line=line):
                source = self.tree / file
                original = source.read_text()
                source.write_text(line + "\n" + original)
                try:
                    result = self.check()
                finally:
                    source.write_text(original)
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertIn(f"{file}:1: ", result.stdout)
                self.assertIn(complaint, result.stdout)


if __name__ == "__main__":
    unittest.main()
