# load_db also times libgpod's own parser on the same file.
pkg_check_modules(LOAD_DB_GPOD REQUIRED IMPORTED_TARGET libgpod-1.0 glib-2.0)
target_link_libraries(load_db PRIVATE PkgConfig::LOAD_DB_GPOD)
# Its cold mode reads the tree through a slow device of its own, a FUSE file system.
pkg_check_modules(LOAD_DB_FUSE REQUIRED IMPORTED_TARGET fuse3)
target_link_libraries(load_db PRIVATE PkgConfig::LOAD_DB_FUSE)
