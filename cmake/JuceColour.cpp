// JUCE's headers define colour constants in every source, so this one class of juce_graphics is needed.
#include <juce_graphics/juce_graphics.h>

#include <juce_graphics/colour/juce_Colour.cpp>
