# service_worker.cmake - writes the page's sw.js from sw.js.in, with the
# files it keeps and a cache named after their content. Run by cmake -P:
#
#   cmake -DPAGE=DIR -DTEMPLATE=sw.js.in -P service_worker.cmake
#
# with the page's other files already in DIR.
set(files index.html index.js index.wasm manifest.webmanifest
          icon-192.png icon-512.png icon-maskable-512.png)
set(hashes "")
set(cached "'./'")
foreach(file IN LISTS files)
  file(SHA256 "${PAGE}/${file}" hash)
  string(APPEND hashes "${hash} ${file}\n")
  string(APPEND cached ", '${file}'")
endforeach()
string(SHA256 build_hash "${hashes}")
string(SUBSTRING "${build_hash}" 0 16 QUENNIC_BUILD_HASH)
set(QUENNIC_CACHED_FILES "${cached}")
configure_file("${TEMPLATE}" "${PAGE}/sw.js" @ONLY)
