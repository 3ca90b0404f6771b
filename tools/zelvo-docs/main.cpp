/// Writes what the manual takes from the code: a page for each effect, and the README's table of effects and
/// copy of the example host. With --check it writes nothing, and fails when any of that is stale.
#include "EffectPage.h"
#include "Markdown.h"
#include "engine/BuiltInPlugins.h"

#include <cstdio>
#include <map>
#include <stdexcept>
#include <string_view>

namespace {

using namespace zelvo::docs;

/// The text that each file should have; empty for a file that should not exist.
using Manual = std::map<juce::File, juce::String>;

/// Replaces what stands between the comments "begin NAME" and "end NAME".
juce::String replaceSection(const juce::String& text, const juce::String& name, const juce::String& content) {
    const juce::String begin = "<!-- begin " + name + " -->\n";
    const juce::String end = "<!-- end " + name + " -->";
    if (!text.contains(begin) || text.indexOf(end) < text.indexOf(begin))
        throw std::runtime_error("README.md has lost the marks of its section " + name.toStdString());
    return text.upToFirstOccurrenceOf(begin, true, false) + content +
           text.fromFirstOccurrenceOf(end, true, false);
}

Manual composeManual(const juce::File& root) {
    Manual manual;
    for (const auto& file :
         root.getChildFile("docs/effects").findChildFiles(juce::File::findFiles, false, "*.md"))
        if (file.getFileName() != "README.md")
            manual[file] = {};

    juce::String table = tableHead({"Type", "What it does"});
    for (const PluginRegistryEntry& entry : zelvo::builtInPlugins()) {
        const juce::String path = "docs/effects/" + entry.typeName + ".md";
        const EffectPage page =
            describeEffect(entry, root.getChildFile("examples/effects/" + entry.typeName));
        manual[root.getChildFile(path)] = page.text;
        table += tableRow({"[" + entry.typeName + "](" + path + ")", page.summary});
    }

    const juce::File readme = root.getChildFile("README.md");
    const juce::String host = "```c\n" + readText(root.getChildFile("examples/host.c")) + "```\n";
    manual[readme] = replaceSection(replaceSection(readText(readme), "effects", table), "host", host);
    return manual;
}

bool isCurrent(const juce::File& file, const juce::String& text) {
    return text.isEmpty() ? !file.exists() : file.loadFileAsString() == text;
}

bool update(const juce::File& file, const juce::String& text) {
    return text.isEmpty() ? file.deleteFile() : file.replaceWithText(text, false, false, "\n");
}

} // namespace

int main(int argc, char** argv) try {
    const bool onlyCheck = argc == 3 && std::string_view(argv[1]) == "--check";
    if (argc != 2 && !onlyCheck)
        throw std::runtime_error("usage: zelvo-docs [--check] REPOSITORY");
    const juce::File root =
        juce::File::getCurrentWorkingDirectory().getChildFile(juce::String::fromUTF8(argv[argc - 1]));

    int status = 0;
    for (const auto& [file, text] : composeManual(root)) {
        if (isCurrent(file, text) || (!onlyCheck && update(file, text)))
            continue;
        std::fprintf(stderr, "zelvo-docs: %s %s\n", file.getRelativePathFrom(root).toRawUTF8(),
                     onlyCheck ? "is stale: run `make docs`" : "cannot be written");
        status = 1;
    }
    return status;
} catch (const std::exception& error) {
    std::fprintf(stderr, "zelvo-docs: %s\n", error.what());
    return 1;
}
