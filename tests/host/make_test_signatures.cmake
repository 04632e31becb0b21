# Throw-away minisign keys and signatures for the update tests: key pair A
# (the configured key) and B (another one), a package, and signatures of it
# in the prehashed and the legacy form, each with the trusted comment a
# release is signed with (file and version, 1.2.0). Run with -DOUT=<dir>.
find_program(MINISIGN minisign REQUIRED)
file(MAKE_DIRECTORY "${OUT}")
function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err WORKING_DIRECTORY "${OUT}")
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "minisign failed: ${err}")
    endif()
endfunction()
run(${MINISIGN} -G -f -W -p a.pub -s a.key)
run(${MINISIGN} -G -f -W -p b.pub -s b.key)
file(WRITE "${OUT}/package.sh" "#!/bin/sh\n# Tarvo test package\necho instalado\n")
set(release "timestamp:1797451392\tfile:package.sh\tversion:1.2.0")
run(${MINISIGN} -S -s a.key -m package.sh -x prehashed.minisig -t "${release}")
run(${MINISIGN} -S -l -s a.key -m package.sh -x legacy.minisig -t "${release}")
run(${MINISIGN} -S -s b.key -m package.sh -x other.minisig -t "${release}")
# The same bytes as an older release (its own file name and version), with
# minisign's own comment (no version), with another version, and with a
# trusted comment that names neither.
file(COPY_FILE "${OUT}/package.sh" "${OUT}/tarvo-1.0.0.sh")
run(${MINISIGN} -S -s a.key -m tarvo-1.0.0.sh -x renamed.minisig -t "timestamp:1\tfile:tarvo-1.0.0.sh\tversion:1.0.0")
run(${MINISIGN} -S -s a.key -m package.sh -x unversioned.minisig)
run(${MINISIGN} -S -s a.key -m package.sh -x older.minisig -t "timestamp:1\tfile:package.sh\tversion:1.1.0")
run(${MINISIGN} -S -s a.key -m package.sh -x nameless.minisig -t "tarvo 9.0.0")
# An installer that leaves a mark of how it was started.
file(WRITE "${OUT}/marker.sh" "#!/bin/sh\necho \"$1 $(id -u)\" > \"$TARVO_TEST_MARKER\"\n")
run(${MINISIGN} -S -s a.key -m marker.sh -x marker.minisig -t "timestamp:1\tfile:marker.sh\tversion:1.2.0")
foreach(name a.pub b.pub package.sh prehashed.minisig legacy.minisig other.minisig renamed.minisig
             unversioned.minisig older.minisig nameless.minisig marker.sh marker.minisig)
    file(READ "${OUT}/${name}" content)
    string(MAKE_C_IDENTIFIER "${name}" id)
    string(APPEND header "inline constexpr const char* k_${id} = R\"TXT(${content})TXT\";\n")
endforeach()
file(WRITE "${OUT}/test_signatures.h.tmp"
    "#pragma once\n// Generated for the tests; never part of the product.\n${header}")
file(RENAME "${OUT}/test_signatures.h.tmp" "${OUT}/test_signatures.h")
