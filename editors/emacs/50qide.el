;;; 50qide.el --- QPL board scripts open in qpl-mode, with qpls for eglot

(autoload 'qpl-mode "qpl-mode" "Major mode for QPL board scripts." t)
(autoload 'qpl-eglot-contact "qpl-mode")
(add-to-list 'auto-mode-alist '("\\.qps\\'" . qpl-mode))
(with-eval-after-load 'eglot
  (add-to-list 'eglot-server-programs '(qpl-mode . qpl-eglot-contact)))
