# Read by cpack before each package: every Debian package's description starts with a synopsis of
# its own (CPACK_DEBIAN_<COMPONENT>_DESCRIPTION), so the project's one must not be put before it.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CPACK_DEFAULT_PACKAGE_DESCRIPTION_SUMMARY}")
