# Read by cpack before it makes each package: the date fixed at configure
# time, which the DEB generator takes from the environment.
set(ENV{SOURCE_DATE_EPOCH} ${CPACK_SOURCE_DATE_EPOCH})
