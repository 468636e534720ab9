;;; emacs_indent.el --- re-indenting in qpl-mode gives the IDE's indentation

;; emacs --batch -Q -L <build>/editors/emacs -l <build>/editors/emacs/50qide.el \
;;       -l emacs_indent.el FILE
;; Takes every line's indentation away (lines inside a block comment keep
;; theirs, as qpl-mode leaves them), re-indents the buffer and checks that it
;; comes back as it was.  Ends with status 0 when it does.

(let* ((file (car command-line-args-left))
       (name (file-name-nondirectory file))
       (differ 0))
  (setq command-line-args-left nil)
  (find-file file)
  (unless (eq major-mode 'qpl-mode)
    (princ (format "%s opened in %s, not qpl-mode\n" name major-mode))
    (kill-emacs 1))
  (let ((wanted (split-string (buffer-string) "\n")))
    (goto-char (point-min))
    (while (not (eobp))
      (when (qpl-calculate-indentation)
        (delete-horizontal-space))
      (forward-line 1))
    (indent-region (point-min) (point-max))
    (let ((got (split-string (buffer-string) "\n")) (line 1))
      (while wanted
        (unless (equal (car wanted) (car got))
          (setq differ (1+ differ))
          (princ (format "%s:%d: wanted \"%s\", got \"%s\"\n" name line (car wanted) (or (car got) ""))))
        (setq wanted (cdr wanted) got (cdr got) line (1+ line)))))
  (if (> differ 0)
      (kill-emacs 1)
    (princ (format "%s: every line indented as the IDE does\n" name))
    (kill-emacs 0)))
