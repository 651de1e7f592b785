#pragma once
// The update package template, a Windows program built with the GUI and
// carried inside it as bytes.

#include <span>

std::span<const unsigned char> pellarTemplateBytes();
