# The text rules the POSIX and Windows homes share, and the DOS console's
# character set, which they show and read keys in.
add_library(console_text OBJECT platform/hosted/console_text.cpp)
target_include_directories(console_text PUBLIC ${PROJECT_SOURCE_DIR}/platform/hosted)
target_link_libraries(console_text PRIVATE program_options)
add_library(code_page_437 OBJECT platform/code_page_437.cpp)
target_link_libraries(code_page_437 PRIVATE program_options)
