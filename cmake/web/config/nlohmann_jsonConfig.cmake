# The browser build defines this package's targets itself (cmake/web.cmake).
set(nlohmann_json_FOUND TRUE)
set(nlohmann_json_VERSION 3.11.2)
