# The browser build defines this package's targets itself (cmake/web.cmake).
set(SDL2_FOUND TRUE)
set(SDL2_VERSION 3.11.2)
