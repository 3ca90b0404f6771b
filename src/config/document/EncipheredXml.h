/// The reader of enciphered documents: Base64 text of the AES-128-OFB ciphertext of gzipped XML.
/// The library's own key is validated once a process, but the document key is unwrapped anew for every call
/// and never kept. Any thread may call it. It is slow: hold no lock around it.
#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/// The most XML text that one document may inflate to.
inline constexpr size_t kMaxDocumentBytes = size_t{64} << 20;

/// Reads the stream from its start with the library's own keys. Null on failure.
std::unique_ptr<juce::XmlElement> readEncipheredXml(juce::InputStream* stream);
std::unique_ptr<juce::XmlElement> readEncipheredXmlFile(const juce::File& file);

/// `keyText` is a PKCS #1 RSA private key and `wrappedKeyText` the document key wrapped for it, both as
/// Base64. Null on failure; a failure to decipher is logged, an invalid key or malformed XML is not.
std::unique_ptr<juce::XmlElement> decipherDocument(juce::InputStream& stream, const juce::String& keyText,
                                                   const juce::String& wrappedKeyText);
