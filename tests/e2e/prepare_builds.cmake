# Script mode (cmake -P), run by the CTest fixture "e2e.prepare": makes the test server's
# certificate, the URL-opener stand-in and the test builds of the program, each in its own
# build tree configured by cache variables only. Re-running only rebuilds what changed.
#
# Inputs: SOURCE_DIR, E2E_DIR (the opener goes to E2E_DIR/opener), TREES (the test builds
# go to TREES-<name>), PORT (the trading origin's port), HOST, PYTHON, GENERATOR,
# BUILD_TYPE, C_COMPILER, CXX_COMPILER, WERROR; optionally C_FLAGS and CXX_FLAGS (the build
# type's flags) and COMPILER_LAUNCHER (e.g. ccache). The compiler settings are those of the
# tree that runs the tests, so that a compiler cache can share its objects.

foreach(input SOURCE_DIR E2E_DIR TREES PORT HOST PYTHON GENERATOR BUILD_TYPE C_COMPILER
              CXX_COMPILER WERROR)
  if(NOT DEFINED ${input})
    message(FATAL_ERROR "prepare_builds.cmake needs -D${input}=...")
  endif()
endforeach()

function(run_step what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what} failed (${result})")
  endif()
endfunction()

# --- Certificates: self-signed, for exactly the test origin's host. The test builds
# trust the first; the second, which nothing trusts, shows that the trust is that narrow.
set(tls_dir ${E2E_DIR}/tls)
set(certificate ${tls_dir}/certificate.pem)
if(HOST MATCHES "^[0-9.]+$")
  set(alt_name "IP:${HOST}")
else()
  set(alt_name "DNS:${HOST}")
endif()
foreach(name certificate untrusted-certificate)
  set(pem ${tls_dir}/${name}.pem)
  set(key ${tls_dir}/${name}-key.pem)
  if(NOT EXISTS ${pem} OR NOT EXISTS ${key})
    file(MAKE_DIRECTORY ${tls_dir})
    run_step("Making the test certificate ${name}"
      openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes
              -keyout ${key} -out ${pem} -days 3650 -subj /CN=${HOST}
              -addext subjectAltName=${alt_name})
  endif()
endforeach()

# --- The URL-opener stand-in: its files are fixed here, and a test gives it a folder of
# its own through the environment (harness.UrlOpener).
set(opener_dir ${E2E_DIR}/opener)
set(RECORD ${opener_dir}/record.jsonl)
set(ENDED ${opener_dir}/ended.jsonl)
set(STATUS ${opener_dir}/status)
set(SLEEP ${opener_dir}/sleep)
set(WAKE ${opener_dir}/wake)
configure_file(${CMAKE_CURRENT_LIST_DIR}/url_opener.py.in ${opener_dir}/url-opener @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# --- The test builds ---
string(TOUPPER "${BUILD_TYPE}" build_type_upper)
set(common_settings
  -DTALLOWICK_TEST_CERTIFICATE=${certificate}
  -DTALLOWICK_BUILD_TESTS=OFF
  -DTALLOWICK_BUILD_BENCHMARKS=OFF
  -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
  "-DCMAKE_C_FLAGS_${build_type_upper}=${C_FLAGS}"
  "-DCMAKE_CXX_FLAGS_${build_type_upper}=${CXX_FLAGS}"
  -DTALLOWICK_WERROR=${WERROR}
  -DCMAKE_C_COMPILER=${C_COMPILER}
  -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
  "-DCMAKE_C_COMPILER_LAUNCHER=${COMPILER_LAUNCHER}"
  "-DCMAKE_CXX_COMPILER_LAUNCHER=${COMPILER_LAUNCHER}"
  -DTALLOWICK_TRADING_ORIGIN=https://${HOST}:${PORT}
  -DTALLOWICK_URL_OPENER=${opener_dir}/url-opener)
# The cache variables of each build that differ from the common ones.
set(settings_app "")
set(settings_bad-version "-DTALLOWICK_VERSION=1.0")

foreach(variant app bad-version)
  set(tree ${TREES}-${variant})
  message(STATUS "Test build '${variant}' in ${tree}")
  run_step("Configuring the test build '${variant}'"
    ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${tree} -G ${GENERATOR} ${common_settings}
                     ${settings_${variant}})
  run_step("Building the test build '${variant}'"
    ${CMAKE_COMMAND} --build ${tree} --target tallowick)
endforeach()
