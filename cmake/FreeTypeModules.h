/* The FreeType modules the Windows program registers: our faces are
   TrueType outlines drawn anti-aliased, so the TrueType driver with its
   SFNT tables, the glyph-name table, the auto-hinter (FreeType's fallback
   for a face without hinting, as on Linux) and the anti-aliasing renderer.
   Replaces FreeType's own list of every module; the drivers left out are
   not linked. */
FT_USE_MODULE( FT_Module_Class, autofit_module_class )
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, psnames_module_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
