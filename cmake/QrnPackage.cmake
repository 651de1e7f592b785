# The product's installed tree as one tar.gz (CPack's TGZ generator), which
# launcher/ wraps into the self-extracting installer that QrnWrapper carries.
# It holds whatever the project's install rules give, relative to the prefix.
set(CPACK_GENERATOR TGZ)
set(CPACK_PACKAGE_NAME qrnse)
set(CPACK_PACKAGE_VENDOR "TAVIX")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME qrnse-tree)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/launcher/package)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
