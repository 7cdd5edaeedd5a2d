# SPDX-License-Identifier: GPL-3.0-or-later
# A Debian package cannot go without a maintainer's address, so it names whoever packages it: the
# configured "Name <address>", else DEBFULLNAME and DEBEMAIL as dch takes them, else the identity
# git commits under in the source tree. Without any of them the result is empty, and `make package`
# stops and says how to give one: no address is invented.
function(tachyon_package_maintainer out configured source_dir)
  set(address_pattern "^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$")
  set(maintainer "${configured}")
  if(NOT maintainer MATCHES "${address_pattern}" AND DEFINED ENV{DEBEMAIL})
    if("$ENV{DEBEMAIL}" MATCHES "<")
      set(maintainer "$ENV{DEBEMAIL}")
    else()
      set(maintainer "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
    endif()
  endif()
  if(NOT maintainer MATCHES "${address_pattern}")
    find_program(git_program git)
    if(git_program)
      execute_process(COMMAND ${git_program} -C ${source_dir} config user.name
                      OUTPUT_VARIABLE name OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      execute_process(COMMAND ${git_program} -C ${source_dir} config user.email
                      OUTPUT_VARIABLE email OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      set(maintainer "${name} <${email}>")
    endif()
  endif()
  if(NOT maintainer MATCHES "${address_pattern}")
    set(maintainer "")
  endif()
  set(${out} "${maintainer}" PARENT_SCOPE)
endfunction()
