#pragma once
// What the build knows of itself, for the support log.

// "1.0.0".
const char* ProgramVersion();
// "Linux x86_64", "Windows x86 (32-bit)".
const char* BuildPlatform();
