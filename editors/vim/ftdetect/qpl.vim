" QPL board scripts.
autocmd BufRead,BufNewFile *.qps setfiletype qpl
