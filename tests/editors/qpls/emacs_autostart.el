;;; emacs_autostart.el --- opening a .qps starts eglot with qpls by itself

;; PATH=<dir of qpls>:$PATH emacs --batch -q -L <build>/editors/emacs \
;;   -l <build>/editors/emacs/50qide.el -l qpls_test_kit.el -l emacs_autostart.el prog.qps notes.txt
;; Nothing but the installed files is loaded: no eglot, no hooks of our
;; own.  A file opened from the command loop is followed by the loop's
;; post-command-hook, which batch mode does not run, so it is run here
;; after each find-file as the loop would.  The server and its diagnostic
;; are awaited as events with a generous bound.  Ends with status 0 when
;; every check holds.

(defun qpl-test-open (file)
  "Visit FILE as a user's command would, and end the command."
  (find-file file)
  (run-hooks 'post-command-hook)
  (current-buffer))

(let* ((prog-file (nth 0 command-line-args-left))
       (notes-file (nth 1 command-line-args-left)))
  (setq command-line-args-left nil)
  (qpl-test-check (not (featurep 'eglot)) "eglot is not loaded before a QPL file is opened")
  (let ((notes (qpl-test-open notes-file)))
    (qpl-test-check (not (featurep 'eglot)) "notes.txt loads no eglot")
    (let ((prog (qpl-test-open prog-file)))
      (qpl-test-check (eq major-mode 'qpl-mode) "prog.qps opens in qpl-mode")
      (qpl-test-check (featurep 'eglot) "opening prog.qps loaded eglot")
      (when (featurep 'eglot)
        (qpl-test-check (qpl-test-await (lambda () (with-current-buffer prog (eglot-current-server))))
                        "eglot started qpls for prog.qps")
        (let ((server (with-current-buffer prog (eglot-current-server))))
          (when server
            (qpl-test-check (equal (process-command (jsonrpc--process server)) '("qpls"))
                            (format "the server is qpls: %S" (process-command (jsonrpc--process server))))
            (qpl-test-check (qpl-test-await
                             (lambda () (with-current-buffer prog (flymake-diagnostics))))
                            "the program's error is shown")
            (with-current-buffer notes
              (qpl-test-check (null (eglot-current-server)) "notes.txt has no server"))
            (eglot-shutdown server)))))))

(require 'cl-lib)

;; The option turns it off: a second QPL buffer with it nil starts nothing.
(let ((copy (make-temp-file "qpl-off" nil ".qps" "begin end.\n"))
      (qpl-eglot-start nil))
  (unwind-protect
      (with-current-buffer (qpl-test-open copy)
        ;; eglot makes the server's process at once, so none running
        ;; after the command has ended means none was started.
        (qpl-test-check (and (eq major-mode 'qpl-mode)
                             (not (bound-and-true-p eglot--managed-mode))
                             (cl-notany (lambda (p) (and (process-live-p p)
                                                         (equal (process-command p) '("qpls"))))
                                        (process-list)))
                        "with qpl-eglot-start nil a .qps starts no server")
        (kill-buffer))
    (delete-file copy)))
(qpl-test-finish)
