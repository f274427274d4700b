# Whatever version is asked for: the browser's copy is the one Debian's sources give.
set(PACKAGE_VERSION "${PACKAGE_FIND_VERSION}")
set(PACKAGE_VERSION_COMPATIBLE TRUE)
