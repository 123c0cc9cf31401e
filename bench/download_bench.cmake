# The verified download against curl + sha256sum on loopback (see download_bench.cpp).
add_executable(download_bench download_bench.cpp ${PROJECT_SOURCE_DIR}/tests/device/downloads/https_test_server.cpp)
target_link_libraries(download_bench PRIVATE tarsel_test_support tarsel_commands)
target_include_directories(download_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_compile_definitions(download_bench PRIVATE
  TARSEL_HTTPS_SERVER_PY="${PROJECT_SOURCE_DIR}/tests/device/downloads/https_server.py")
