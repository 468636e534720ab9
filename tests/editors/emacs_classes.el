;;; emacs_classes.el --- the class of every character as qpl-mode colours it

;; emacs --batch -Q -L <build>/editors/emacs -l <build>/editors/emacs/50qide.el \
;;       -l emacs_classes.el FILE
;; Opens FILE as a user would (auto-mode-alist), fontifies it and prints one
;; line of class letters per line (qpl_classes.cpp lists the letters).

(defconst qpl-test-letters
  '((font-lock-keyword-face . ?k) (font-lock-type-face . ?t) (font-lock-builtin-face . ?r)
    (qpl-builtin-variable-face . ?v) (qpl-number-face . ?d) (qpl-hex-face . ?h)
    (qpl-char-code-face . ?x) (qpl-operator-face . ?o) (font-lock-preprocessor-face . ?p)
    (font-lock-string-face . ?s) (font-lock-comment-face . ?c)
    (font-lock-comment-delimiter-face . ?c) (nil . ?n)))

(let ((file (car command-line-args-left)))
  (setq command-line-args-left nil)
  (find-file file)
  (unless (eq major-mode 'qpl-mode)
    (message "%s opened in %s, not qpl-mode" file major-mode)
    (kill-emacs 1))
  (font-lock-ensure)
  (goto-char (point-min))
  (while (not (eobp))
    (let ((row nil))
      (while (not (eolp))
        (let* ((face (get-text-property (point) 'face))
               (face (if (consp face) (car face) face))
               (letter (alist-get face qpl-test-letters ??)))
          (push letter row))
        (forward-char 1))
      (princ (concat (apply #'string (nreverse row)) "\n"))
      (forward-line 1))))
