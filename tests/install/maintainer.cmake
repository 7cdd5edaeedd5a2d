# SPDX-License-Identifier: GPL-3.0-or-later
# Who the package names as its maintainer, from each source in turn, and nobody rather than a
# made-up address. Run as: cmake -DSOURCE_DIR=<project> -DWORK=<scratch folder> -P maintainer.cmake
include(${SOURCE_DIR}/data/debian/Maintainer.cmake)

# git reads only the folders' own settings, never this machine's.
set(ENV{GIT_CONFIG_GLOBAL} /dev/null)
set(ENV{GIT_CONFIG_NOSYSTEM} 1)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/plain ${WORK}/checkout)
execute_process(COMMAND git init -q ${WORK}/checkout RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "git init failed")
endif()
execute_process(COMMAND git -C ${WORK}/checkout config user.name "Git Committer")
execute_process(COMMAND git -C ${WORK}/checkout config user.email "committer@example.org")

# expect(<what> <configured> <DEBFULLNAME or -> <DEBEMAIL or -> <folder> <expected>)
function(expect what configured fullname email folder expected)
  unset(ENV{DEBFULLNAME})
  unset(ENV{DEBEMAIL})
  if(NOT fullname STREQUAL "-")
    set(ENV{DEBFULLNAME} "${fullname}")
  endif()
  if(NOT email STREQUAL "-")
    set(ENV{DEBEMAIL} "${email}")
  endif()
  tachyon_package_maintainer(found "${configured}" ${WORK}/${folder})
  if(NOT found STREQUAL expected)
    message(SEND_ERROR "${what}: \"${found}\", expected \"${expected}\"")
  endif()
endfunction()

expect("the configured one first" "Ada Packager <ada@example.org>" "Deb Name" "deb@example.org" checkout
       "Ada Packager <ada@example.org>")
expect("dch's two variables" "" "Deb Name" "deb@example.org" checkout "Deb Name <deb@example.org>")
expect("DEBEMAIL with its name" "" - "Deb Name <deb@example.org>" checkout "Deb Name <deb@example.org>")
expect("a name without an address is passed over" "The Tachyon developers" - - checkout
       "Git Committer <committer@example.org>")
expect("the checkout's git identity" "" - - checkout "Git Committer <committer@example.org>")
expect("DEBEMAIL without a name is no maintainer" "" - "deb@example.org" plain "")
expect("nobody at all" "" - - plain "")
