# The browser build defines this package's targets itself (cmake/web.cmake), from the libraries that
# tools/web/build_deps.sh built.
set(SDL2_ttf_FOUND TRUE)
