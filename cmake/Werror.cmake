# Warnings as errors: CI builds so (VTX_WERROR=ON in the environment when a
# build folder is first configured, or -DVTX_WERROR=ON); a user building a
# release is never stopped by a newer compiler's new warning. Read by the
# program's build and by the fuzz build alike.
if(DEFINED ENV{VTX_WERROR})
  set(VTX_WERROR_DEFAULT $ENV{VTX_WERROR})
else()
  set(VTX_WERROR_DEFAULT OFF)
endif()
option(VTX_WERROR "Treat compiler warnings as errors" ${VTX_WERROR_DEFAULT})
