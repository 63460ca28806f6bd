#ifndef UW_FRAMEWORK_PLATFORM_WIN32_FONTRESOURCEIDS_H
#define UW_FRAMEWORK_PLATFORM_WIN32_FONTRESOURCEIDS_H
// The TrueType files that the Windows program carries as RCDATA resources.
// The resource script (FontResources.rc beside this file) makes one resource per
// row of UW_FONT_RESOURCES(X), X(id, file name); the file is the face cut
// down to Windows-1252 that framework/platform/CMakeLists.txt makes in the
// build folder and gives the resource compiler.
// Plain preprocessor only: the resource compiler reads this file too.
#define UW_FONT_LIBERATION_SANS 1001
#define UW_FONT_LIBERATION_SANS_BOLD 1002
#define UW_FONT_DEJAVU_SANS 1003
#define UW_FONT_DEJAVU_SANS_BOLD 1004

#define UW_FONT_RESOURCES(X)                                      \
  X(UW_FONT_LIBERATION_SANS, "LiberationSans-Regular.ttf")        \
  X(UW_FONT_LIBERATION_SANS_BOLD, "LiberationSans-Bold.ttf")      \
  X(UW_FONT_DEJAVU_SANS, "DejaVuSans.ttf")                        \
  X(UW_FONT_DEJAVU_SANS_BOLD, "DejaVuSans-Bold.ttf")

#endif
