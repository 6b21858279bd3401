# Writes a C++ source holding every file under ASSET_ROOT as a byte array,
# keyed by its path relative to ASSET_ROOT (forward slashes).
file(GLOB_RECURSE files RELATIVE ${ASSET_ROOT} ${ASSET_ROOT}/*)
list(SORT files)
set(body "")
set(table "")
set(i 0)
foreach(rel ${files})
  file(READ ${ASSET_ROOT}/${rel} hex HEX)
  string(LENGTH "${hex}" hexlen)
  math(EXPR size "${hexlen} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND body "static const unsigned char asset_${i}[] = {${bytes}0x00};\n")
  string(APPEND table "  {\"${rel}\", asset_${i}, ${size}},\n")
  math(EXPR i "${i} + 1")
endforeach()
file(WRITE ${OUTPUT}.tmp
"// Generated from assets/ at build time. Do not edit.\n#include \"engine/Assets.h\"\nnamespace engine::detail {\n${body}\nconst EmbeddedAsset kEmbeddedAssets[] = {\n${table}  {nullptr, nullptr, 0}};\n}  // namespace engine::detail\n")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
