# The browser build defines this package's targets itself (cmake/web.cmake).
set(glm_FOUND TRUE)
set(glm_VERSION 3.11.2)
