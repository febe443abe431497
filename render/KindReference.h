// The reference of the effect kinds scripts can create, made from what the kinds declare:
// constructor arguments and the keys of action, set and get with their value types, defaults
// and one-line descriptions. corvalis-render --list-kinds prints it; docs/effects.md is a copy.
#pragma once

#include <string>

// Markdown, for the kinds registered in the effect factory, in registration order.
std::string DescribeEffectKinds();
