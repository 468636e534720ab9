;;; emacs_qpls.el --- qpl-mode and qpls through eglot, as registered

;; PATH=<dir of qpls>:$PATH emacs --batch -q -L <build>/editors/emacs \
;;   -l <build>/editors/emacs/50qide.el -l qpls_test_kit.el -l emacs_qpls.el prog.qps
;; -q, not -Q: Debian's start files load eglot's package. The program is
;; opened as a user opens it, eglot is started with the contact it guesses
;; for the buffer (what M-x eglot does), and qpls must publish the program's
;; error and answer a hover and a completion. Each answer is awaited as an
;; event with a generous bound.  Ends with status 0 when every check holds.

(require 'eglot)
(require 'flymake)

(let ((file (car command-line-args-left)))
  (setq command-line-args-left nil)
  (setq eglot-sync-connect t)
  (find-file file)
  (qpl-test-check (eq major-mode 'qpl-mode) "prog.qps opens in qpl-mode")
  (let ((contact (eglot--guess-contact)))
    (qpl-test-check (equal (nth 3 contact) '("qpls")) (format "eglot's contact is qpls: %S" (nth 3 contact)))
    (apply #'eglot contact))
  (let ((server (eglot-current-server)))
    (qpl-test-check server "qpls is connected")
    (when server
      (qpl-test-check (qpl-test-await (lambda () (flymake-diagnostics)))
                      "the program's error is shown")
      (let ((d (car (flymake-diagnostics))))
        (qpl-test-check (and d (string-match-p "Unknown identifier: wri" (flymake-diagnostic-text d)))
                        (format "the error is the unknown wri: %s" (and d (flymake-diagnostic-text d)))))
      (let ((hover (jsonrpc-request server :textDocument/hover
                                    (list :textDocument (eglot--TextDocumentIdentifier)
                                          :position (list :line 4 :character 3)))))
        (qpl-test-check (string-match-p "count" (format "%S" hover))
                        (format "hover over count tells of it: %S" hover)))
      (let* ((items (jsonrpc-request server :textDocument/completion
                                     (list :textDocument (eglot--TextDocumentIdentifier)
                                           :position (list :line 5 :character 5))))
             (items (if (vectorp items) items (plist-get items :items)))
             (labels (mapcar (lambda (i) (plist-get i :label)) items)))
        (qpl-test-check (and (member "write" labels) (member "writeln" labels))
                        (format "completion after wri offers write and writeln: %S" labels)))
      (eglot-shutdown server))))
(qpl-test-finish)
