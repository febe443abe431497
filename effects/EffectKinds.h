// The effect kinds this layer offers scripts, registered by name into the effect factory.
// The demo calls this once at start, before its script runs.
#pragma once

void RegisterEffectKinds();
