/*
 * Maps each item name to one file under root_ and does all its work through that mapping. Names
 * pass through itemFile, which turns away those that are no item name; reads then load the whole
 * file into memory. Writes go through replaceItem, which fills a temporary file and moves it over
 * the target. A change message follows only a completed move or deletion.
 */
#include "framework/assets/FileBasedZelvoPluginProcessorAssets.h"

#include "support/RegularFile.h"

namespace {

// FileOutputStream appends to a file that exists, so the path must be a fresh one, as the
// temporary file of replaceItem is.
bool writeFile(const juce::File& file, const void* data, size_t numBytes) {
    juce::FileOutputStream stream(file);
    // Zero bytes skip the write and still succeed, leaving the empty file that opening the stream
    // made.
    if (stream.failedToOpen() || (numBytes > 0 && !stream.write(data, numBytes)))
        return false;
    // The stream buffers, so a full disk may show only on flushing. Without this the status could
    // still be good, and replaceItem would move a truncated file over the item.
    stream.flush();
    return stream.getStatus().wasOk();
}

/// A pipe or a device in the folder is no item: it could not be read as one.
bool isItem(const juce::File& file) {
    return zelvo::isRegularFile(file.getFullPathName().toStdString());
}

} // namespace

FileBasedZelvoPluginProcessorAssets::FileBasedZelvoPluginProcessorAssets()
    : FileBasedZelvoPluginProcessorAssets(
          juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
              .getChildFile("ZelvoAudioPlugins")) {}

FileBasedZelvoPluginProcessorAssets::FileBasedZelvoPluginProcessorAssets(juce::File root)
    : root_(std::move(root)) {
    // A failure is not reported here: replaceItem creates the folder again before each write and
    // returns false if it cannot.
    root_.createDirectory();
}

std::unique_ptr<juce::InputStream>
FileBasedZelvoPluginProcessorAssets::createInputStream(const juce::String& name) const {
    const auto file = itemFile(name);
    auto content = file ? zelvo::readRegularFile(file->getFullPathName().toStdString()) : std::nullopt;
    if (!content)
        return nullptr;
    // The stream must keep its own copy (true), since the block is a temporary that dies with this
    // statement.
    return std::make_unique<juce::MemoryInputStream>(juce::MemoryBlock(content->data(), content->size()),
                                                     true);
}

bool FileBasedZelvoPluginProcessorAssets::exists(const juce::String& name) const {
    const auto file = itemFile(name);
    return file && isItem(*file);
}

juce::StringArray FileBasedZelvoPluginProcessorAssets::listNames(const juce::String& prefix) const {
    juce::StringArray names;
    for (const auto& file : root_.findChildFiles(juce::File::findFiles, true, "*")) {
        if (!isItem(file))
            continue;
        // Undoes the replacement in itemFile, so the file "Equalizer\Flat.xml" is listed as
        // "Equalizer/Flat.xml" and a prefix such as "Equalizer/" matches.
        const juce::String name = file.getRelativePathFrom(root_).replaceCharacter('\\', '/');
        if (name.startsWith(prefix))
            names.add(name);
    }
    return names;
}

bool FileBasedZelvoPluginProcessorAssets::writeText(const juce::String& name, const juce::String& text) {
    // The byte count leaves out the closing zero, so the file holds just the text.
    return replaceItem(name, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

bool FileBasedZelvoPluginProcessorAssets::remove(const juce::String& name) {
    const auto file = itemFile(name);
    // deleteFile also reports success for a file that does not exist, so isItem must come first
    // for a missing item to give false.
    if (!file || !isItem(*file) || !file->deleteFile())
        return false;
    sendChangeMessage();
    return true;
}

bool FileBasedZelvoPluginProcessorAssets::copy(const juce::String& from, const juce::String& to) {
    const auto source = itemFile(from);
    const auto content =
        source ? zelvo::readRegularFile(source->getFullPathName().toStdString()) : std::nullopt;
    // Emptiness is tested last: an empty source still replaces the target, but the result is
    // false.
    return content && replaceItem(to, content->data(), content->size()) && !content->empty();
}

std::optional<juce::File> FileBasedZelvoPluginProcessorAssets::itemFile(const juce::String& name) const {
    // getChildFile would resolve these to the root itself, its parent or a path from a home
    // folder.
    if (name.isEmpty() || name == "." || name == ".." || name.startsWithChar('~'))
        return std::nullopt;
    const juce::File file = root_.getChildFile(name.replaceCharacter('/', '\\'));
    if (file.isDirectory())
        return std::nullopt;
    return file;
}

bool FileBasedZelvoPluginProcessorAssets::replaceItem(const juce::String& name, const void* data,
                                                      size_t numBytes) {
    const auto file = itemFile(name);
    if (!file || root_.createDirectory().failed())
        return false;
    // Written aside and then moved, so that a failed write leaves the item as it was.
    const juce::TemporaryFile aside(*file, juce::TemporaryFile::useHiddenFile);
    // On failure the destructor of the temporary file deletes what was written aside.
    if (!writeFile(aside.getFile(), data, numBytes) || !aside.overwriteTargetFileWithTemporary())
        return false;
    sendChangeMessage();
    return true;
}
